#include <cctype>
#include <iostream>
#include <string>

#include "Command.hpp"
#include "Commands.hpp"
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

int RunPalette(TArguments arguments) {
  if (arguments.size() != 1)
    throw TUsageError("palette takes one package file");
  const std::string& path = arguments[0];
  try {
    TLoadedPackage package(path);
    const auto& manifest = package.Manifest();
    std::cout << "package: " << path << "\n";
    std::cout << "description: " << package.Description() << "\n";
    std::cout << "requires:";
    for (const auto& required : manifest.Requires) std::cout << " " << required.Name;
    std::cout << "\ncontains:";
    for (const auto& contained : manifest.Contains) std::cout << " " << contained.Name;
    std::cout << "\n";
    for (const Classes::TPalettePage& page : Classes::PalettePages()) {
      std::cout << "page " << page.Name.View() << ":";
      for (Classes::TComponentClass c : page.Classes) {
        // The host pairs a class with the picture of its name in capitals.
        const std::string picture = Upper(c->ClassName);
        const bool hasPicture =
            System::FindResourceData(package.Module(), System::TResourceType::Bitmap, picture)
                .has_value();
        std::cout << " " << c->ClassName << " (picture " << (hasPicture ? picture : "none") << ")";
      }
      std::cout << "\n";
    }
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
