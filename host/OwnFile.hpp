#pragma once

#include <filesystem>

#include "LibraryImage.hpp"

namespace Designer {

// The file of this running program; empty when the system does not say.
std::filesystem::path OwnFile();

// The kind of library this program's system loads; packages of the other kind it only reads.
extern const TLibraryKind OwnLibraryKind;

}  // namespace Designer
