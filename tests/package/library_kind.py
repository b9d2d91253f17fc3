"""The kind of a package library file, from its first bytes, for the tests that read one."""

import sys


def library_kind(path):
    """'elf' or 'pe'; anything else ends the test with status 2 and says why."""
    with open(path, "rb") as stream:
        magic = stream.read(4)
    if magic == b"\x7fELF":
        return "elf"
    if magic[:2] == b"MZ":
        return "pe"
    print(f"{path}: neither an ELF nor a PE file", file=sys.stderr)
    sys.exit(2)
