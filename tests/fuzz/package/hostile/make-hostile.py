#!/usr/bin/env python3
"""Writes the hostile PE libraries beside this script: small files whose resource trees point
their entries at one another, each refused by the PE reader. A reader that followed them would do
work far beyond the file's size (the first makes a naive reader list 8 million resources).

    make-hostile.py
"""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
SECTION_RVA = 0x1000
SECTION_AT = 0x200


def pe_with_resources(tree: bytes) -> bytes:
    """A 32-bit PE library with one section holding `tree` as its resource directory."""
    optional_size = 96 + 16 * 8
    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    struct.pack_into("<I", dos, 0x3C, 0x40)
    header = b"PE\0\0" + struct.pack("<HHIIIHH", 0x14C, 1, 0, 0, 0, optional_size, 0x2002)
    optional = bytearray(optional_size)
    struct.pack_into("<H", optional, 0, 0x10B)
    struct.pack_into("<I", optional, 92, 16)
    struct.pack_into("<II", optional, 96 + 2 * 8, SECTION_RVA, len(tree))
    section = b".rsrc\0\0\0" + struct.pack("<IIII", len(tree), SECTION_RVA, len(tree), SECTION_AT)
    section += bytes(16)
    head = bytes(dos) + header + bytes(optional) + section
    return head + bytes(SECTION_AT - len(head)) + tree


def directory(entries) -> bytes:
    """A resource directory: its header, then (id, target) entries, all counted as ids."""
    out = bytes(12) + struct.pack("<HH", 0, len(entries))
    for entry_id, target in entries:
        out += struct.pack("<II", entry_id, target)
    return out


SUBDIRECTORY = 0x80000000
NAMED = 0x80000000


def shared_directories(n=200) -> bytes:
    """Every type holds the same name directory, every name the same language directory."""
    size = 16 + 8 * n
    names_at, languages_at, data_at = size, 2 * size, 3 * size
    tree = directory([(i + 1, SUBDIRECTORY | names_at) for i in range(n)])
    tree += directory([(i + 1, SUBDIRECTORY | languages_at) for i in range(n)])
    tree += directory([(i + 1, data_at) for i in range(n)])
    return tree + struct.pack("<IIII", SECTION_RVA + data_at, 16, 0, 0)


def directory_loop() -> bytes:
    """The type directory holds itself."""
    return directory([(1, SUBDIRECTORY | 0)])


def shared_names(n=200, length=1000) -> bytes:
    """One type whose names all point at the same long text, each with a language directory:
    the names listed add up to far more than the file."""
    names_at = 16 + 8
    languages_at = names_at + 16 + 8 * n
    language_size = 16 + 8
    name_at = languages_at + n * language_size
    data_at = name_at + 2 + 2 * length + 2
    tree = directory([(1, SUBDIRECTORY | names_at)])
    tree += directory([(NAMED | name_at, SUBDIRECTORY | (languages_at + i * language_size))
                       for i in range(n)])
    for _ in range(n):
        tree += directory([(0, data_at)])
    tree += struct.pack("<H", length) + ("N" * length).encode("utf-16-le") + bytes(2)
    return tree + struct.pack("<IIII", SECTION_RVA + data_at, 4, 0, 0)


for name, tree in [("pe-shared-directories.dpl", shared_directories()),
                   ("pe-directory-loop.dpl", directory_loop()),
                   ("pe-shared-names.dpl", shared_names())]:
    (HERE / name).write_bytes(pe_with_resources(tree))
