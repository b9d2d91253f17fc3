/* The description once more, as single-byte text with its zero, in the library's read-only
   data; data directory entry 7 points at it (SetDescriptionEntry, after linking). */
	.section .rdata,"dr"
	.globl _HorolanDescription
_HorolanDescription:
	.incbin "Description.txt0"
