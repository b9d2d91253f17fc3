#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Designer {

// A standard .bmp file of a device-independent bitmap as a library carries it (information
// header, colour table, rows): the 14-byte file header that says where the rows start, then the
// bitmap's own bytes. EInvalidGraphic for bytes that are no bitmap the platform reads.
std::string BitmapFileBytes(std::span<const std::uint8_t> dib);

// Writes `bytes` as the file `path` through a new file beside it renamed over it, so that no
// half-written file is ever left; TInputError with the system's reason when it cannot.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace Designer
