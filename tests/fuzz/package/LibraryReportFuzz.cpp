// The inspector on arbitrary files: ELF and PE libraries, resource files and manifests inside
// them, all read from bytes that may lie about every size and offset.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "LibraryReport.hpp"
#include "vcl/Packages.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ostringstream out;
  try {
    Designer::InspectLibrary(std::span(data, size), out);
  } catch (const System::EPackageError&) {  // NOLINT(bugprone-empty-catch): refusing is right
  }
  return 0;
}
