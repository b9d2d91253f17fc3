/*
 * Turns a manifest's bytes into a TPackageManifest and judges whether it suits a design package.
 * ReadManifest goes strictly front to back, as each part starts where the previous one ends;
 * DesignPackageProblem looks only at the result and reports the first condition that fails.
 */
#include "Manifest.hpp"

#include "vcl/ByteReader.hpp"

namespace Designer {

TPackageManifest ReadManifest(std::span<const std::uint8_t> data) {
  System::TByteReader in(data, "manifest");
  TPackageManifest manifest;
  manifest.Flags = in.DWord("the flags");

  const std::size_t requiresAt = in.At();
  const std::uint32_t requiresCount = in.DWord("the requires count");
  // Every entry takes at least two bytes (hash and terminator): a count beyond that is a lie.
  if (requiresCount > in.Left() / 2) {
    in.Fail(requiresAt,
            "the requires count " + std::to_string(requiresCount) + " runs past the end");
  }
  for (std::uint32_t i = 0; i < requiresCount; ++i) {
    const std::uint8_t hash = in.Byte("a requires entry");
    manifest.Requires.push_back({hash, in.Text("a requires name")});
  }

  // Varies with the names before it: flags of 4 bytes, a count of 4 and one entry "rtl" of 1 + 3 +
  // 1 put it at 13.
  manifest.ContainsCountOffset = in.At();
  const std::uint32_t containsCount = in.DWord("the contains count");
  // Three bytes at least for each entry (flags, hash, terminator): 10 bytes left allow a count of
  // 3 at most.
  if (containsCount > in.Left() / 3) {
    in.Fail(manifest.ContainsCountOffset,
            "the contains count " + std::to_string(containsCount) + " runs past the end");
  }
  for (std::uint32_t i = 0; i < containsCount; ++i) {
    const std::uint8_t flags = in.Byte("a contains entry");
    const std::uint8_t hash = in.Byte("a contains entry");
    manifest.Contains.push_back({flags, hash, in.Text("a contains name")});
  }

  const std::size_t paddingAt = in.At();
  const auto padding = in.Rest();
  // Padding to a multiple of four takes three bytes at most.
  if (padding.size() >= 4)
    in.Fail(paddingAt, "more data follows the contains list");
  for (std::uint8_t byte : padding) {
    if (byte != 0)
      in.Fail(paddingAt, "the padding after the contains list is not zero");
  }
  return manifest;
}

std::optional<std::string> DesignPackageProblem(const TPackageManifest& manifest) {
  if (manifest.Kind() != TPackageManifest::PackageLibraryKind) {
    return "the manifest does not describe a package library";
  }
  // Flags of 0x40000002 pass this test and the one above: the top two bits give kind 1, and bit 1
  // is set.
  if ((manifest.Flags & TPackageManifest::DesignOnly) == 0) {
    return "the package is not marked for design";
  }
  if (manifest.Requires.empty())
    return "the manifest requires no runtime package";
  if (manifest.Contains.empty())
    return "the manifest lists no contained module";
  return std::nullopt;
}

}  // namespace Designer
