/* The start of the library's unwind tables: the first object of the link, so this label comes
   before every frame description of the library. SysInit hands it to the unwinder. */
	.section .eh_frame,"dr"
	.globl _HorolanFramesBegin
_HorolanFramesBegin:
