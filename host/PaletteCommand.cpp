#include <cctype>
#include <iomanip>
#include <ostream>

#include "Command.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Classes.hpp"

// designer palette PACKAGE: loads the package, shows what it says of itself and the palette
// pages its modules filled, and unloads it again.
namespace Designer {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

int RunPalette(std::span<const std::string> arguments, TStreams streams) {
  if (arguments.size() != 1) {
    streams.Err << "usage: designer palette PACKAGE\n";
    return ExitUsage;
  }
  const std::string& path = arguments[0];
  try {
    TLoadedPackage package(path);
    const auto& manifest = package.Manifest();
    streams.Out << "package: " << path << "\n";
    streams.Out << "description: " << package.Description() << "\n";
    streams.Out << "requires:";
    for (const auto& required : manifest.Requires) streams.Out << " " << required.Name;
    streams.Out << "\ncontains:";
    for (const auto& contained : manifest.Contains) streams.Out << " " << contained.Name;
    streams.Out << "\n";
    for (const Classes::TPalettePage& page : Classes::PalettePages()) {
      streams.Out << "page " << page.Name.View() << ":";
      for (Classes::TComponentClass c : page.Classes) {
        // The host pairs a class with the picture of its name in capitals.
        const std::string picture = Upper(c->ClassName);
        const bool hasPicture =
            System::FindResourceData(package.Module(), System::TResourceType::Bitmap, picture)
                .has_value();
        streams.Out << " " << c->ClassName << " (picture " << (hasPicture ? picture : "none")
                    << ")";
      }
      streams.Out << "\n";
    }
    package.Unload();
  } catch (const std::exception& error) {
    streams.Err << "designer: " << path << ": " << error.what() << "\n";
    return ExitFailure;
  }
  return ExitOk;
}

}  // namespace Designer
