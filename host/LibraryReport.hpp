#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>

namespace Designer {

// Shows what a package library file holds, read without loading it: its format, its manifest
// field by field, its description, its resources and its export names (the C++ names of its code
// counted, or with `allExports` listed). EPackageError when the file is no package library or
// anything in it is out of bounds or inconsistent.
void InspectLibrary(std::span<const std::uint8_t> file, std::ostream& out, bool allExports = false);

}  // namespace Designer
