#pragma once

#include <cstdint>
#include <span>

#include "ElfFile.hpp"

namespace Designer {

// What the system's loader takes on trust from a library before any code of it runs: its loadable
// segments, its dynamic section and every table that section points to, and the places its
// relocations write. A library whose dynamic section, tables or relocations lie outside what it
// maps would have the loader read or write outside it, and the process crash inside the loader:
// EPackageError names the first such fault instead.
void CheckWhatTheLoaderTrusts(const Horolan::Elf::TElfFile& elf,
                              std::span<const std::uint8_t> file);

}  // namespace Designer
