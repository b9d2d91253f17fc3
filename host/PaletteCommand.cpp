#include <cctype>
#include <iostream>
#include <sstream>
#include <string>

#include "Command.hpp"
#include "Commands.hpp"
#include "LoadedPackage.hpp"
#include "ShownOutput.hpp"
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

int RunPalette(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("palette takes one package file");
  const std::string& path = arguments[0];
  try {
    TLoadedPackage package(path);
    std::ostringstream out;  // shown once the whole palette is known
    const auto& manifest = package.Manifest();
    out << "package: " << path << "\n";
    out << "description: " << package.Description() << "\n";
    out << "requires:";
    for (const auto& required : manifest.Requires) out << " " << required.Name;
    out << "\ncontains:";
    for (const auto& contained : manifest.Contains) out << " " << contained.Name;
    out << "\n";
    for (const Classes::TPalettePage& page : Classes::PalettePages()) {
      out << "page " << page.Name.View() << ":";
      for (Classes::TComponentClass c : page.Classes) {
        // The host pairs a class with the picture of its name in capitals.
        const std::string picture = Upper(c->ClassName);
        const bool hasPicture =
            System::FindResourceData(package.Module(), System::TResourceType::Bitmap, picture)
                .has_value();
        out << " " << c->ClassName << " (picture " << (hasPicture ? picture : "none") << ")";
      }
      out << "\n";
    }
    WriteShownLines(std::cout, out.str());
    package.Unload();
  } catch (const std::exception& error) {
    throw TInputError(path + ": " + error.what());
  }
  return 0;
}

}  // namespace

const TCommand PaletteCommand{"palette", "PACKAGE",
                              "load a package and show its manifest and palette pages", RunPalette};

}  // namespace Designer
