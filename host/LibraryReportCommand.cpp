/*
 * Turns the bytes of a package library into a text report. RunInspect picks the path, reads the
 * file and hands the bytes to InspectLibrary, which parses them into a TLibraryImage, decodes the
 * manifest and descriptions and then writes the sections in a fixed order. What cannot be decoded
 * is thrown, and RunInspect passes it on as a TInputError with the path in front.
 */
#include <algorithm>
#include <iostream>
#include <ostream>
#include <sstream>
#include <vector>

#include "ClassSource.hpp"
#include "Command.hpp"
#include "Commands.hpp"
#include "LibraryFile.hpp"
#include "LibraryImage.hpp"
#include "LibraryReport.hpp"
#include "LoadedPackage.hpp"
#include "Manifest.hpp"
#include "ShownOutput.hpp"
#include "vcl/SysUtils.hpp"

// designer inspect FILE: reads a package library of either build without loading it, and shows
// its manifest field by field, its description, its resources and its export names.
namespace Designer {

namespace {

// Fills the digits from the right, four bits at a time, so the width is fixed: Hex(5, 8) gives
// 0x00000005. Bits that do not fit are dropped: Hex(0x123, 2) gives 0x23.
std::string Hex(std::uint32_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 0xF];
  }
  return "0x" + text;
}

// A type with no case here falls out of the switch and is shown by its decimal number, so the
// resource is still listed rather than refused.
std::string TypeName(std::uint16_t type) {
  switch (static_cast<System::TResourceType>(type)) {
    case System::TResourceType::Bitmap:
      return "BITMAP";
    case System::TResourceType::RCData:
      return "RCDATA";
  }
  return "type " + std::to_string(type);
}

// Returns the first resource matching both type and name, or null. The pointer leads into
// image.Resources, so it holds only while the image lives and that list is unchanged.
const System::TResource* Find(const TLibraryImage& image, System::TResourceType type,
                              std::string_view name) {
  for (const System::TResource& r : image.Resources) {
    if (r.Type == static_cast<std::uint16_t>(type) && r.Name == name)
      return &r;
  }
  return nullptr;
}

void PrintManifest(const TPackageManifest& manifest, std::size_t size, std::ostream& out) {
  out << "manifest: " << size << " bytes\n";
  out << "  flags " << Hex(manifest.Flags, 8) << ":";
  // The two flags are tested separately, so the line can show both, one or neither beside the raw
  // value.
  if (manifest.Flags & TPackageManifest::DesignOnly)
    out << " design-only";
  if (manifest.Flags & TPackageManifest::RunOnly)
    out << " run-only";
  out << " kind " << manifest.Kind()
      << (manifest.Kind() == TPackageManifest::PackageLibraryKind ? " (package library)" : "")
      << "\n";
  out << "  requires " << manifest.Requires.size() << "\n";
  for (const auto& r : manifest.Requires) {
    out << "    " << r.Name << " hash " << Hex(r.Hash, 2) << "\n";
  }
  out << "  contains " << manifest.Contains.size() << " (count at offset "
      << manifest.ContainsCountOffset << ")\n";
  for (const auto& c : manifest.Contains) {
    out << "    " << c.Name << " flags " << Hex(c.Flags, 2) << " hash " << Hex(c.Hash, 2) << "\n";
  }
}

// The single-byte copy: text, then exactly one zero byte, which its recorded size counts.
std::string SingleByteText(std::span<const std::uint8_t> data) {
  // The empty test comes first because back() on an empty span is undefined.
  if (data.empty() || data.back() != 0) {
    throw System::EPackageError("the single-byte description does not end with its zero");
  }
  // Drops only the closing zero: the bytes 41 42 00 give the text AB, while InspectLibrary reports
  // their size as 3.
  std::string text(data.begin(), data.end() - 1);
  if (text.find('\0') != std::string::npos) {
    throw System::EPackageError("the single-byte description holds a zero before its end");
  }
  return text;
}

// The names a package's module table and entries use; the C++ names of its code only counted,
// unless all are asked for.
void PrintExports(std::vector<std::string> exports, bool all, std::ostream& out) {
  // The names were taken by value, so sorting them leaves the order in the image alone.
  std::sort(exports.begin(), exports.end());
  std::size_t cxxNames = 0;
  out << "exports:\n";
  for (const std::string& name : exports) {
    // Names mangled under the Itanium C++ ABI begin with _Z. When all are asked for, the count
    // stays 0 and the closing line is left out.
    if (name.starts_with("_Z") && !all) {
      ++cxxNames;
    } else {
      out << "  " << name << "\n";
    }
  }
  if (cxxNames != 0)
    out << "  and " << cxxNames << " C++ names (--all lists them)\n";
}

}  // namespace

void InspectLibrary(std::span<const std::uint8_t> file, std::ostream& out, bool allExports) {
  // All decoding comes before the first write to `out`, so a bad manifest or description throws
  // with nothing written.
  const TLibraryImage image = ReadLibraryImage(file);

  const System::TResource* info = Find(image, System::TResourceType::RCData, "PACKAGEINFO");
  if (info == nullptr)
    throw System::EPackageError("the library has no package manifest");
  const TPackageManifest manifest = ReadManifest(info->Data);
  // Unlike the manifest, the description may be absent here. The pointer is kept for the output
  // below, where it tells a missing description, shown as none, from an empty one.
  const System::TResource* text = Find(image, System::TResourceType::RCData, "DESCRIPTION");
  const std::string description = text ? DecodeDescription(text->Data) : std::string();
  std::string singleByte;
  if (image.SingleByteDescription)
    singleByte = SingleByteText(*image.SingleByteDescription);

  out << "format: " << image.Format << "\n";
  PrintManifest(manifest, info->Data.size(), out);
  out << "  bytes ";
  // Two digits for each byte, the high half first: 0x0a is written as 0a.
  for (const std::uint8_t byte : info->Data)
    out << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 0xF];
  out << "\n";
  out << "description: " << (text ? description : "none") << "\n";
  if (image.SingleByteDescription) {
    out << "description in read-only data: " << singleByte << " ("
        << image.SingleByteDescription->size() << " bytes with its zero)\n";
  }
  out << "resources:\n";
  for (const System::TResource& r : image.Resources) {
    out << "  " << TypeName(r.Type) << " " << r.Name << " language " << r.Language << " "
        << r.Data.size() << " bytes\n";
  }
  PrintExports(image.Exports, allExports, out);
  if (!image.Imports.empty()) {
    out << "imports:\n";
    // The library's name is repeated before each imported name, so every line can be read alone; a
    // library with no names adds no line.
    for (const auto& library : image.Imports) {
      for (const std::string& name : library.Names)
        out << "  " << library.Library << " " << name << "\n";
    }
  }
  if (image.Relocations) {
    out << "relocations: directory " << Hex(image.Relocations->Rva, 8) << " size "
        << image.Relocations->Size << ", " << image.Relocations->Blocks << " blocks, "
        << image.Relocations->Entries << " entries\n";
  }
}

namespace {

int RunInspect(const TCommandLine& line) {
  if (line.Operands.size() > 1)
    throw TUsageError("inspect takes at most one library file");
  // Settled outside the try block, since the handler needs the path for its message.
  const std::string path = line.Operands.empty() ? DefaultPackage() : line.Operands[0];
  try {
    // InspectLibrary gets only a span of these bytes, so the vector must outlive that call.
    const std::vector<std::uint8_t> file = ReadLibraryFile(path);
    std::ostringstream report;  // shown only once the whole file has been read
    InspectLibrary(file, report, line.Has("--all"));
    WriteShownLines(std::cout, "file: " + SysUtils::ShownMessage(path) + "\n" + report.str());
  } catch (const std::exception& error) {
    throw TInputError(path + ": " + error.what());
  }
  return 0;
}

constexpr TOperandHelp Operands[] = {
    {"FILE", "a package library of either build; by default the designer's own package"},
};
// The spelling must stay the one RunInspect passes to line.Has.
constexpr TOption Options[] = {
    {"--all", "", "list every export, the C++ names of the package's code too"},
};
constexpr std::string_view Examples[] = {
    "designer inspect build/win32/bin/Horolan.dpl",
    "designer inspect --all",
};

}  // namespace

const TCommand InspectCommand{
    .Name = "inspect",
    .Usage = "[FILE]",
    .Summary = "read a package library of either build without loading it",
    .Description =
        "Reads FILE without loading it and shows its format, its manifest field by field, "
        "its description, its resources and its exports; a package of the other build "
        "reads as well as one of this build.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunInspect,
};

}  // namespace Designer
