"""The native designer's reading of the Windows package against pefile's, an independent reader.

usage: pe_crosscheck.py DESIGNER PACKAGE.dpl RESOURCES.res

`DESIGNER inspect PACKAGE` and pefile must agree on the imports, the exports, the resources with
their sizes, data directory entry 7 (the single-byte description), the base relocation table and
the manifest's bytes. The file must also be what a package library is: a PE32 library for i386
with base relocations, importing from VCL30.dpl and kernel32.dll only, its resources under
language 0 with sizes that are multiples of four, entry 7 pointing into read-only data at the
description and its one terminating zero; and its resources must hold the very bytes of the
resource file that the generator made for both builds.
"""

import re
import subprocess
import sys

import pefile

RESOURCE_TYPES = {2: "BITMAP", 10: "RCDATA"}
SECTION_WRITABLE = 0x80000000


def inspect(designer, package):
    out = subprocess.run([designer, "inspect", package], check=True, capture_output=True,
                         text=True, timeout=60).stdout
    seen = {"exports": [], "imports": [], "resources": []}
    section = None
    for line in out.splitlines():
        if line in ("exports:", "imports:", "resources:"):
            section = line[:-1]
            continue
        if not line.startswith("  "):
            section = None
        if section and line.startswith("  ") and not line.startswith("    "):
            seen[section].append(line.strip())
        if m := re.match(r"description in read-only data: (.*) \((\d+) bytes with its zero\)$", line):
            seen["description"] = (m.group(1), int(m.group(2)))
        if m := re.match(r"relocations: directory 0x([0-9a-f]+) size (\d+), (\d+) blocks, (\d+) entries$",
                         line):
            seen["relocations"] = tuple(int(g, 16 if i == 0 else 10) for i, g in enumerate(m.groups()))
        if m := re.match(r"  bytes ([0-9a-f]+)$", line):
            seen["manifest"] = bytes.fromhex(m.group(1))
    return seen


def read_resource_file(path):
    """{(type, NAME): data} of a 32-bit resource file: records of a size, a header size, a type
    and a name (each a 0xFFFF ordinal or zero-ended UTF-16), then the data, each padded to four."""
    data = open(path, "rb").read()
    resources = {}
    at = 0

    def ident(offset):
        if data[offset:offset + 2] == b"\xff\xff":
            return int.from_bytes(data[offset + 2:offset + 4], "little"), offset + 4
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le"), end + 2

    while at + 8 <= len(data):
        size = int.from_bytes(data[at:at + 4], "little")
        header = int.from_bytes(data[at + 4:at + 8], "little")
        rtype, after = ident(at + 8)
        name, _ = ident(after)
        if size:
            resources[(rtype, name)] = data[at + header:at + header + size]
        at += (header + size + 3) & ~3
    return resources


def read_with_pefile(path):
    pe = pefile.PE(path)
    seen = {"pe": pe}
    seen["exports"] = sorted(e.name.decode() for e in pe.DIRECTORY_ENTRY_EXPORT.symbols if e.name)
    seen["imports"] = [
        f"{entry.dll.decode()} {imp.name.decode() if imp.name else '#%d' % imp.ordinal}"
        for entry in pe.DIRECTORY_ENTRY_IMPORT for imp in entry.imports]
    seen["resources"] = []
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in rtype.directory.entries:
            for lang in name.directory.entries:
                label = str(name.name) if name.name is not None else f"#{name.id}"
                type_name = RESOURCE_TYPES.get(rtype.id, f"type {rtype.id}")
                seen["resources"].append(
                    (f"{type_name} {label} language {lang.id} {lang.data.struct.Size} bytes",
                     lang.data.struct.OffsetToData, lang.data.struct.Size))
    entry7 = pe.OPTIONAL_HEADER.DATA_DIRECTORY[7]
    seen["entry7"] = (entry7.VirtualAddress, entry7.Size)
    reloc = pe.OPTIONAL_HEADER.DATA_DIRECTORY[5]
    blocks = getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])
    seen["relocations"] = (reloc.VirtualAddress, reloc.Size, len(blocks),
                           sum(len(b.entries) for b in blocks))
    return seen


def main():
    designer, package, resource_file = sys.argv[1:4]
    ours = inspect(designer, package)
    theirs = read_with_pefile(package)
    pe = theirs["pe"]
    failures = []

    def check(what, condition, detail=""):
        if not condition:
            failures.append(f"{what}{': ' + detail if detail else ''}")

    # What the file is.
    check("machine i386", pe.FILE_HEADER.Machine == 0x14C, hex(pe.FILE_HEADER.Machine))
    check("a library", pe.FILE_HEADER.Characteristics & 0x2000)
    check("PE32", pe.OPTIONAL_HEADER.Magic == 0x10B)
    libraries = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    check("imports from VCL30.dpl and kernel32.dll only",
          libraries == {"vcl30.dpl", "kernel32.dll"}, str(sorted(libraries)))
    for label, rva, size in theirs["resources"]:
        check(f"{label}: language 0", " language 0 " in label)
        check(f"{label}: padded to four bytes", size % 4 == 0)
    for name in ("Initialize", "Finalize", "@GetPackageInfoTable", "Horlan.Register$v"):
        check(f"export {name}", name in theirs["exports"])

    # Entry 7: the description and its one zero, in read-only data.
    rva, size = theirs["entry7"]
    text = pe.get_data(rva, size)
    section = pe.get_section_by_rva(rva)
    check("entry 7 in read-only data",
          section is not None and not section.Characteristics & SECTION_WRITABLE)
    check("entry 7 ends with its one zero", text.endswith(b"\0") and b"\0" not in text[:-1])
    check("entry 7 agrees", ours.get("description") == (text[:-1].decode(), size),
          f"{ours.get('description')} against {(text[:-1], size)}")

    # Base relocations.
    check("relocations present", theirs["relocations"][1] > 0 and theirs["relocations"][3] > 0)
    check("relocations agree", ours.get("relocations") == theirs["relocations"],
          f"{ours.get('relocations')} against {theirs['relocations']}")

    # The two readers agree entry for entry.
    check("exports agree", sorted(ours["exports"]) == theirs["exports"],
          f"{sorted(ours['exports'])} against {theirs['exports']}")
    check("imports agree", ours["imports"] == theirs["imports"],
          f"{sorted(set(ours['imports']) ^ set(theirs['imports']))}")
    check("resources agree", ours["resources"] == [r[0] for r in theirs["resources"]],
          f"{ours['resources']} against {[r[0] for r in theirs['resources']]}")
    info = [r for r in theirs["resources"] if r[0].startswith("RCDATA PACKAGEINFO ")]
    check("one manifest", len(info) == 1)
    if info:
        manifest = pe.get_data(info[0][1], info[0][2])
        check("manifest bytes agree", ours.get("manifest") == manifest,
              f"{ours.get('manifest')!r} against {manifest!r}")

    # The same bytes as the resource file, resource by resource.
    generated = read_resource_file(resource_file)
    in_library = {}
    for rtype in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in rtype.directory.entries:
            for lang in name.directory.entries:
                key = (rtype.id, str(name.name) if name.name is not None else name.id)
                in_library[key] = pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)
    check("the resource file's resources", set(in_library) == set(generated),
          f"{sorted(in_library)} against {sorted(generated, key=str)}")
    for key, data in generated.items():
        check(f"resource {key}: the resource file's bytes", in_library.get(key) == data)

    print(f"{len(theirs['exports'])} exports, {len(theirs['imports'])} imports, "
          f"{len(theirs['resources'])} resources, relocations {theirs['relocations']}")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
