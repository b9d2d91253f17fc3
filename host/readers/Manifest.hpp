#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Designer {

// A package's manifest: what kind of library it is, the runtime packages it requires and the
// modules it contains. Fields follow one another without alignment; names are single-byte
// texts ended by a zero; zero bytes pad the whole to a multiple of four.
struct TPackageManifest {
  static constexpr std::uint32_t RunOnly = 1u << 0;
  static constexpr std::uint32_t DesignOnly = 1u << 1;
  static constexpr int KindShift = 30;  // bits 30 and 31: the kind of module
  static constexpr std::uint32_t PackageLibraryKind = 1;

  struct TRequired {
    std::uint8_t Hash;
    std::string Name;
  };
  struct TContained {
    std::uint8_t Flags;
    std::uint8_t Hash;
    std::string Name;
  };

  std::uint32_t Flags = 0;
  std::vector<TRequired> Requires;
  std::vector<TContained> Contains;
  std::size_t ContainsCountOffset = 0;  // where the contains count stands in the data

  std::uint32_t Kind() const { return Flags >> KindShift; }
};

// Reads a manifest; EPackageError when a count runs past the end, a name lacks its zero, or
// anything but zero padding follows the contains list.
TPackageManifest ReadManifest(std::span<const std::uint8_t> data);

// What the designer host needs of a package: a package library for design, requiring at least
// one runtime package and containing modules. The reason when it is not; nothing when it is.
std::optional<std::string> DesignPackageProblem(const TPackageManifest& manifest);

}  // namespace Designer
