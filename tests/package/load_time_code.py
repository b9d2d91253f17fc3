"""Loading the package runs nothing of the component's: no static constructor of the package's
own stands in the lists that the loader or the start-up code runs. The same holds for the
platform library (--platform), whose tables are made by the compiler too.

usage: load_time_code.py [--platform] LIBRARY

An ELF library is read with pyelftools: every entry of .init_array and .ctors must be either the
toolchain's frame_dummy or the start-up module's registration of the library (SysInit.cpp), the
native counterpart of the PE entry point; and no object of the package may define a
_GLOBAL__sub_I_ function, the constructor of a file's statics. A PE library is read with
pefile: its constructor list (__CTOR_LIST__, a -1, the entries, a 0), which the start-up module
runs at attach, must be empty. Each entry is named by the library's symbol table, so a stripped
library fails rather than passes unread.

The Windows platform library VCL30.dpl carries the C++ runtime linked in whole, whose own statics
(its iostreams, locales, error categories, allocator pools) and the unwinder's frame registration
must run when it loads: those entries alone are allowed there, known by their names.
"""

import re
import struct
import sys

from library_kind import library_kind

# Where the load-time code that is not the component's comes from, by the file symbol of the
# object that defines it: the toolchain's frame registration, and the start-up module.
ELF_ALLOWED_FILES = {"crtstuff.c", "SysInit.cpp"}


def elf_findings(path):
    from elftools.elf.elffile import ELFFile

    findings = []
    with open(path, "rb") as stream:
        elf = ELFFile(stream)
        symtab = elf.get_section_by_name(".symtab")
        if symtab is None:
            return ["no .symtab: the entries cannot be named"]
        # Local symbols follow the file symbol of the object that defines them.
        functions = {}
        current_file = None
        for symbol in symtab.iter_symbols():
            kind = symbol["st_info"]["type"]
            if kind == "STT_FILE":
                current_file = symbol.name
                continue
            if kind != "STT_FUNC" or symbol["st_shndx"] == "SHN_UNDEF":
                continue
            local = symbol["st_info"]["bind"] == "STB_LOCAL"
            functions.setdefault(symbol["st_value"], []).append(
                (symbol.name, current_file if local else None))
            if symbol.name.startswith("_GLOBAL__sub_I_"):
                findings.append(f"{symbol.name} (from {current_file}): a file's static constructor")

        word = 8 if elf.elfclass == 64 else 4
        form = "<Q" if word == 8 else "<I"
        for name in (".init_array", ".ctors"):
            section = elf.get_section_by_name(name)
            if section is None:
                continue
            data = section.data()
            for at in range(0, len(data), word):
                (address,) = struct.unpack_from(form, data, at)
                if name == ".ctors" and address in (0, (1 << (8 * word)) - 1):
                    continue  # the list's own ends
                named = functions.get(address, [])
                if not any(file in ELF_ALLOWED_FILES for _, file in named):
                    what = ", ".join(f"{n} (from {f})" for n, f in named) or "an unnamed function"
                    findings.append(f"{name} entry {address:#x}: {what}")
    return findings


def coff_symbols(pe, data):
    """{name: rva} of the COFF symbol table that the GNU linker leaves in a PE file."""
    header = pe.FILE_HEADER
    table, count = header.PointerToSymbolTable, header.NumberOfSymbols
    strings = table + 18 * count
    sections = pe.sections
    symbols = {}
    index = 0
    while index < count:
        record = data[table + 18 * index:table + 18 * (index + 1)]
        raw, value, section, _, _, aux = struct.unpack("<8sIhHBB", record)
        if raw[:4] == b"\0\0\0\0":
            offset = strings + struct.unpack_from("<I", raw, 4)[0]
            name = data[offset:data.index(b"\0", offset)]
        else:
            name = raw.rstrip(b"\0")
        if 1 <= section <= len(sections):
            symbols.setdefault(name.decode(errors="replace"),
                               sections[section - 1].VirtualAddress + value)
        index += 1 + aux
    return symbols


# The constructor list entries of the C++ runtime inside VCL30.dpl: a file's constructor named
# after the first symbol of a runtime object (namespaces std, __gnu_cxx, __gnu_parallel), and the
# unwinder's registration of the library's frames.
PE_RUNTIME_ENTRY = re.compile(
    r"^(?:\.text\.startup\.)?_+GLOBAL__sub_I__Z(?:St|NSt|N9__gnu_cxx|N14__gnu_parallel)"
    r"|^_register_frame_ctor$")


def pe_findings(path, platform):
    import pefile

    with open(path, "rb") as stream:
        data = stream.read()
    pe = pefile.PE(data=data)
    if not pe.FILE_HEADER.PointerToSymbolTable:
        return ["no symbol table: the constructor list cannot be found"]
    symbols = coff_symbols(pe, data)
    # 32-bit Windows names carry one underscore in front of the C name.
    rva = symbols.get("___CTOR_LIST__")
    if rva is None:
        return ["no __CTOR_LIST__ in the symbol table"]
    names = {}
    for name, at in symbols.items():
        names.setdefault(at, name)
    findings = []
    (head,) = struct.unpack("<I", pe.get_data(rva, 4))
    if head != 0xFFFFFFFF:
        return [f"__CTOR_LIST__ begins with {head:#x}, not -1"]
    at = rva + 4
    while True:
        (address,) = struct.unpack("<I", pe.get_data(at, 4))
        if address == 0:
            break
        entry = address - pe.OPTIONAL_HEADER.ImageBase
        name = names.get(entry, "an unnamed function")
        if not (platform and PE_RUNTIME_ENTRY.search(name)):
            findings.append(f"constructor list entry {address:#x}: {name}")
        at += 4
    return findings


def main():
    arguments = sys.argv[1:]
    platform = arguments[:1] == ["--platform"]
    if platform:
        arguments = arguments[1:]
    if len(arguments) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    path = arguments[0]
    findings = elf_findings(path) if library_kind(path) == "elf" else pe_findings(path, platform)
    for finding in findings:
        print(f"FAIL: {path}: {finding}", file=sys.stderr)
    if not findings:
        print(f"{path}: no load-time code of the library's own")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
