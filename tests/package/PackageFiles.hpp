#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The manifest that the package must carry, byte for byte: flags, one requires entry, the
// contains count at offset 15, three contains entries; 48 bytes, so no padding is due.
inline const std::vector<std::uint8_t> ExpectedManifest = {
    0x02, 0x00, 0x00, 0x40,                                   // flags 0x40000002
    0x01, 0x00, 0x00, 0x00,                                   // requires count
    0x43, 'v',  'c',  'l',  '3', '0', 0x00,                   // hash, "vcl30"
    0x03, 0x00, 0x00, 0x00,                                   // contains count, at offset 15
    0x03, 0x86, 'H',  'o',  'r', 'o', 'l',  'a', 'n',  0x00,  // flags, hash, "Horolan"
    0x00, 0x82, 'H',  'o',  'r', 'l', 'a',  'n', 0x00,        // flags, hash, "Horlan"
    0x00, 0x81, 'S',  'y',  's', 'I', 'n',  'i', 't',  0x00,  // flags, hash, "SysInit"
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
