#pragma once

#include <string>
#include <vector>

#include "vcl/Packages.hpp"

#include "vcl/TypInfo.hpp"

namespace Designer {

// Makes the component classes that forms may hold known to the class registry. This is the one
// place that decides where they come from: the packages loaded for this run, which register
// their classes themselves; by default the package that the build made.
void LoadComponentClasses();

// Loads this package instead of the default one (each call adds one).
void UsePackage(const std::string& path);

// The package installed with this designer, else the one the build made: Horolan.
std::string DefaultPackage();
// What is loaded when no package is named: Horolan and the platform's Standard controls, each
// installed with this designer, else made by the build.
std::vector<std::string> DefaultPackages();

// The file of the loaded package that holds `info`; empty for a class of the platform or of
// the designer itself.
std::string PackageHolding(const TypInfo::TClassInfo& info);
// The library whose resources hold the palette picture of `info`: the loaded package that
// registered it (also a class of the platform's), else the module that holds the class.
System::HMODULE PaletteModule(const TypInfo::TClassInfo& info);

// Closes the loaded packages, withdrawing their classes; before the program ends, once no
// instance of their classes is left.
void UnloadPackages() noexcept;

}  // namespace Designer
