/* The package's resources inside the native library: the resource file as the generator wrote
   it, in a section of its own so that tools find it without loading the library, and the
   description once more as single-byte text with its zero, in read-only data. A package other
   than Horolan names its resource file with -DPACKAGE_RESOURCE_FILE=NAME.res. */
#ifndef PACKAGE_RESOURCE_FILE
#define PACKAGE_RESOURCE_FILE Horolan.res
#endif
#define QUOTED(name) #name
#define FILE_NAME(name) QUOTED(name)
        .section .rsrc, "a"
        .balign 4
        .globl HorolanResourceFile
        .hidden HorolanResourceFile
HorolanResourceFile:
        .incbin FILE_NAME(PACKAGE_RESOURCE_FILE)
        .globl HorolanResourceFileEnd
        .hidden HorolanResourceFileEnd
HorolanResourceFileEnd:

        .section .description, "a"
        .globl HorolanDescription
        .hidden HorolanDescription
HorolanDescription:
        .incbin "Description.txt0"

        .section .note.GNU-stack, "", @progbits
