#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "BitmapFile.hpp"
#include "ClassSource.hpp"
#include "Command.hpp"
#include "Commands.hpp"
#include "LoadedPackage.hpp"
#include "ShownOutput.hpp"
#include "TerminalOutput.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Classes.hpp"
#include "vcl/SysUtils.hpp"

// designer palette [PACKAGE]: loads the package, shows what it says of itself and the palette
// pages its modules filled, with each class's picture, and unloads it again.
namespace Designer {

namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// Names and texts that come from a package: shown, never written raw.
void PrintShown(const std::string& text) {
  std::ostringstream shown;
  WriteShownLines(shown, text);
  Print(shown.str());
}

// The picture of each class is the bitmap resource of its name in capitals.
void ShowPages(const TLoadedPackage& package, const std::string& bitmapDirectory) {
  const bool drawn = OutputShowsColorText();
  for (const Classes::TPalettePage& page : Classes::PalettePages()) {
    std::string line = "page " + std::string(page.Name.View()) + ":";
    std::string pictures;
    std::vector<std::pair<std::string, std::span<const std::uint8_t>>> files;
    for (Classes::TComponentClass c : page.Classes) {
      const std::string name = Upper(c->ClassName);
      const auto dib =
          System::FindResourceData(package.Module(), System::TResourceType::Bitmap, name);
      line += " " + std::string(c->ClassName) + " (picture " + (dib ? name : "none") + ")";
      if (!dib)
        continue;
      if (drawn) {
        Graphics::TBitmap picture;
        picture.LoadFromDIB(*dib);
        pictures += SysUtils::ShownText(c->ClassName) + ":\n" + Backends::TerminalPicture(picture);
      }
      files.emplace_back(std::string(c->ClassName), *dib);
    }
    PrintShown(line + "\n");
    PrintColorText(pictures);
    if (bitmapDirectory.empty())
      continue;
    for (const auto& [className, dib] : files) {
      const std::string path =
          (std::filesystem::path(bitmapDirectory) / (className + ".bmp")).string();
      WriteWholeFile(path, BitmapFileBytes(dib));
      PrintShown("wrote " + SysUtils::ShownMessage(path) + "\n");
    }
  }
}

void MakeDirectory(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error)
    throw TInputError("cannot make the directory " + directory + ": " + error.message());
}

int RunPalette(const TCommandLine& line) {
  if (line.Operands.size() > 1)
    throw TUsageError("palette takes at most one package file");
  const std::string path = line.Operands.empty() ? DefaultPackage() : line.Operands[0];
  const std::vector<std::string> directories = line.Values("--bitmap");
  const std::string bitmapDirectory = directories.empty() ? "" : directories.back();
  try {
    TLoadedPackage package(path);
    const auto& manifest = package.Manifest();
    std::string about = "package: " + SysUtils::ShownMessage(path) +
                        "\ndescription: " + SysUtils::ShownMessage(package.Description()) +
                        "\nrequires:";
    for (const auto& required : manifest.Requires) about += " " + required.Name;
    about += "\ncontains:";
    for (const auto& contained : manifest.Contains) about += " " + contained.Name;
    PrintShown(about + "\n");
    if (!bitmapDirectory.empty())
      MakeDirectory(bitmapDirectory);
    ShowPages(package, bitmapDirectory);
    package.Unload();
  } catch (const TInputError&) {
    throw;
  } catch (const std::exception& error) {
    throw TInputError(path + ": " + error.what());
  }
  return 0;
}

constexpr TOperandHelp Operands[] = {
    {"PACKAGE",
     "a design package library; by default the one installed with the designer, "
     "else the one the build made"},
};
constexpr TOption Options[] = {
    {"--bitmap", "DIR",
     "also write each class's picture to DIR (made when missing) as a .bmp file named "
     "after the class"},
};
constexpr std::string_view Examples[] = {
    "designer palette",
    "designer palette build/native/package/Horolan.dpl --bitmap pictures",
};

}  // namespace

const TCommand PaletteCommand{
    .Name = "palette",
    .Usage = "[PACKAGE]",
    .Summary = "load a package and show its manifest, palette pages and pictures",
    .Description =
        "Loads PACKAGE and shows its description, what it requires and contains, and the palette "
        "pages its modules filled, each class with its picture: drawn in half-block cells when "
        "standard output is a terminal (24-bit colour with COLORTERM=truecolor, 256 colours with "
        "a TERM that says so, else 16), and written as a file with --bitmap.",
    .Operands = Operands,
    .Options = Options,
    .Examples = Examples,
    .Run = RunPalette,
};

}  // namespace Designer
