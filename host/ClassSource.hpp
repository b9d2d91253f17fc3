#pragma once

#include <string>

namespace Designer {

// Makes the component classes that forms may hold known to the class registry. This is the one
// place that decides where they come from: the packages loaded for this run, which register
// their classes themselves; by default the package that the build made.
void LoadComponentClasses();

// Loads this package instead of the default one (each call adds one).
void UsePackage(const std::string& path);

// Closes the loaded packages, withdrawing their classes; before the program ends, once no
// instance of their classes is left.
void UnloadPackages() noexcept;

}  // namespace Designer
