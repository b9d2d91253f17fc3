#pragma once

#include <filesystem>

namespace Designer {

// The file of this running program; empty when the system does not say.
std::filesystem::path OwnFile();

}  // namespace Designer
