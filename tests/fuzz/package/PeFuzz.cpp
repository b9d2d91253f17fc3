// Designer::ReadPeImage on arbitrary bytes: it reads or refuses, within the bounds of the input and
// of the fuzzer's memory and time limits, whatever the sizes and offsets inside claim.
#include <cstddef>
#include <cstdint>
#include <span>

#include "LibraryImage.hpp"
#include "vcl/Packages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    (void)Designer::ReadPeImage(std::span(data, size));
  } catch (const System::EPackageError&) {  // NOLINT(bugprone-empty-catch): refusing is right
  }
  return 0;
}
