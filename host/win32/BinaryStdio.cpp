#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace {

// The designer's output goes out byte for byte, as on other systems: `show` prints a form
// file's exact bytes, and no line end turns into CR LF on the way.
[[maybe_unused]] const bool binaryStdio = [] {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return true;
}();

}  // namespace
