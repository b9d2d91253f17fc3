/* The package's resources inside the native library: the resource file as the generator wrote
   it, in a section of its own so that tools find it without loading the library, and the
   description once more as single-byte text with its zero, in read-only data. */
        .section .rsrc, "a"
        .balign 4
        .globl HorolanResourceFile
        .hidden HorolanResourceFile
HorolanResourceFile:
        .incbin "Horolan.res"
        .globl HorolanResourceFileEnd
        .hidden HorolanResourceFileEnd
HorolanResourceFileEnd:

        .section .description, "a"
        .globl HorolanDescription
        .hidden HorolanDescription
HorolanDescription:
        .incbin "Description.txt0"

        .section .note.GNU-stack, "", @progbits
