/* The end of the library's unwind tables: linked after every object and library member that
   has frame descriptions, this zero length ends the list the unwinder walks. */
	.section .eh_frame,"dr"
	.long 0
