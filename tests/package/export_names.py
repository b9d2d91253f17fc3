"""The package exports the names of its export table and no others.

usage: export_names.py PACKAGE.dpl

A PE library's export table (read with pefile) must hold exactly the names below, those of the
package the file is named after (Horolan.dpl, Standard.dpl). An ELF library
keeps the C++ names of its definitions exported beside the package's names, so there the names
of the package are those with a full stop in them, plus the three plain entries, read from the
dynamic symbols with pyelftools; `@` is spelled `%` in ELF (tools/README.md). A qualified name is
compared without its signature decoration (from `$` on), which it must carry; a plain name
carries none.
"""

import os
import sys

from library_kind import library_kind

PLAIN = ["Initialize", "Finalize", "@GetPackageInfoTable"]
QUALIFIED = [
    "Horolan.@PackageLoad",
    "Horolan.@PackageUnload",
    "Horolan.@GetPackageInfoTable",
    "Horlan.Register",
    "Horlan.Horlan",
    "Horlan.Finalization",
    "Horlan..THorolan",
    "Horlan.THorolan",
    "Horlan.THorolan.Create",
    "Horlan.THorolan.Destroy",
    "Horlan.THorolan.AutoInitialize",
    "Horlan.THorolan.AutoDestroy",
    "Horlan.THorolan.SetDateFmtUK",
    "Horlan.THorolan.SetShowDate",
    "Horlan.THorolan.SetShowTime",
    "Horlan.THorolan.SetTimeFmt24hr",
    "Horlan.THorolan.SetTimeSep",
    "Horlan.THorolan.GetDateStr",
    "Horlan.THorolan.GetTimeStr",
    "Horlan.THorolan.NewCaption",
    "Horlan.THorolan.Paint",
    "Horlan.THorolan.Update",
    # The virtual that returns the class information; the class's own, so it is named with it.
    "Horlan.THorolan.ClassType",
]
# The platform's Standard controls' package: its table and the registration module, which holds
# no class of its own.
STANDARD_QUALIFIED = [
    "Standard.@PackageLoad",
    "Standard.@PackageUnload",
    "Standard.@GetPackageInfoTable",
    "StdReg.Register",
    "StdReg.StdReg",
    "StdReg.Finalization",
]
# Data has no decoration: the class itself and its type information.
UNDECORATED = {"Horlan..THorolan", "Horlan.THorolan"}
# ClassType is defined in the class, so an ELF object holds it as a weak symbol, which the export
# namer leaves unnamed; the PE linker's one copy of it is an ordinary definition, and named.
ELF_MAY_LACK = {"Horlan.THorolan.ClassType"}


def elf_names(path):
    from elftools.elf.elffile import ELFFile

    with open(path, "rb") as stream:
        dynsym = ELFFile(stream).get_section_by_name(".dynsym")
        # Names that begin with two underscores are the implementation's own (AddressSanitizer
        # adds "__odr_asan.NAME" for each global).
        return [s.name for s in dynsym.iter_symbols()
                if s["st_shndx"] != "SHN_UNDEF" and s.name and not s.name.startswith("__")
                and ("." in s.name or s.name in {spell_elf(p) for p in PLAIN})]


def pe_names(path):
    import pefile

    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories(directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
    return [e.name.decode() if e.name else f"#{e.ordinal}"
            for e in pe.DIRECTORY_ENTRY_EXPORT.symbols]


def spell_elf(name):
    return name.replace("@", "%")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = sys.argv[1]
    elf = library_kind(path) == "elf"
    spell = spell_elf if elf else (lambda name: name)
    exported = elf_names(path) if elf else pe_names(path)

    failures = []
    seen = []
    for name in exported:
        base, decorated, _ = name.partition("$")
        seen.append(base)
        plain = base in {spell(p) for p in PLAIN}
        if plain and decorated:
            failures.append(f"{name}: a plain entry carries no decoration")
        if not plain and base not in {spell(q) for q in UNDECORATED} and not decorated:
            failures.append(f"{name}: a routine's name carries its decoration")
    qualified = STANDARD_QUALIFIED if os.path.basename(path) == "Standard.dpl" else QUALIFIED
    expected = [spell(n) for n in PLAIN + qualified]
    for name in sorted(set(seen) - set(expected)):
        failures.append(f"exported but not in the table: {name}")
    may_lack = {spell(n) for n in ELF_MAY_LACK} if elf else set()
    for name in sorted(set(expected) - set(seen) - may_lack):
        failures.append(f"in the table but not exported: {name}")
    for name in sorted({n for n in seen if seen.count(n) > 1}):
        failures.append(f"exported {seen.count(name)} times: {name}")

    for failure in failures:
        print(f"FAIL: {path}: {failure}", file=sys.stderr)
    print(f"{path}: {len(exported)} names of the package's exported")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
