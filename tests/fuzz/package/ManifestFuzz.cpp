// The manifest reader on arbitrary bytes: it reads or refuses, and never reads out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>

#include "Manifest.hpp"
#include "vcl/Packages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const Designer::TPackageManifest manifest = Designer::ReadManifest(std::span(data, size));
    (void)Designer::DesignPackageProblem(manifest);
  } catch (const System::EPackageError&) {  // NOLINT(bugprone-empty-catch): refusing is right
  }
  return 0;
}
