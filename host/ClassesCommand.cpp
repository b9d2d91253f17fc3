/*
 * Prints the class registry as a table, one row for each registered class. Each row joins three
 * sources: the class information itself, the palette pages searched for that class, and the loaded
 * package that registered it.
 */
#include <filesystem>

#include "ClassSource.hpp"
#include "Commands.hpp"
#include "FormStore.hpp"
#include "TextTable.hpp"
#include "vcl/Classes.hpp"

// designer classes: the classes that forms may name, where each is on the palette and where it
// comes from.
namespace Designer {

namespace {

// Classes are matched by address, not by name. A class on the pages Standard and Extra gives
// "Standard,Extra"; one on no page gives "-", so the column is not blank.
std::string PagesOf(const TypInfo::TClassInfo& info) {
  std::string pages;
  for (const Classes::TPalettePage& page : Classes::PalettePages()) {
    for (Classes::TComponentClass c : page.Classes) {
      if (c == &info)
        pages += (pages.empty() ? "" : ",") + std::string(page.Name.View());
    }
  }
  return pages.empty() ? "-" : pages;
}

int RunClasses(const TCommandLine& line) {
  // Parsing accepts any number of operands, so the command has to refuse them itself.
  if (!line.Operands.empty())
    throw TUsageError("classes takes no arguments");
  RegisterFormClasses();
  TTextTable table = {{"class", "page", "module", "package"}};
  for (const TypInfo::TClassInfo* info : Classes::RegisteredClasses()) {
    const std::string package = PackageHolding(*info);
    // Only the file name of the package is shown: other/Horolan.dpl appears as Horolan.dpl.
    table.push_back(
        {std::string(info->ClassName), PagesOf(*info), std::string(info->UnitName),
         package.empty() ? "vcl30" : std::filesystem::path(package).filename().string()});
  }
  PrintTable(stdout, table);
  return 0;
}

// Listed so that parsing accepts it; main hands its values to UsePackage before RunClasses starts.
constexpr TOption Options[] = {PackageOption};
constexpr std::string_view Examples[] = {
    "designer classes",
    "designer classes --package other/Horolan.dpl",
};

}  // namespace

const TCommand ClassesCommand{
    .Name = "classes",
    .Usage = "",
    .Summary = "list the classes that forms may hold, with their pages and modules",
    .Description =
        "Lists the registered classes that form files may name: the form's own and those "
        "the packages put on the palette, each with its palette page, the module that "
        "defines it and the package it comes from.",
    .Options = Options,
    .Examples = Examples,
    .Run = RunClasses,
};

}  // namespace Designer
