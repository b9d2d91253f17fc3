/*
 * Keeps one process-wide list of package paths and the packages opened from them. Paths are
 * gathered first, a single load opens them in order, and lookups then ask each loaded package
 * whether it registered a class. Paths have to be added before the load, because a repeated load
 * does nothing until UnloadPackages has reset the state.
 */
#include "ClassSource.hpp"

#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "Command.hpp"
#include "LoadedPackage.hpp"
#include "OwnFile.hpp"

namespace Designer {

namespace {

// An installed package is where the install puts it relative to the program.
std::string InstalledElseBuilt(const char* installedPath, const char* builtPath) {
  const std::filesystem::path own = OwnFile();
  std::error_code error;
  if (!own.empty()) {
    const std::filesystem::path installed = own.parent_path() / installedPath;
    // The error_code overload answers false when the file system fails, so a failed look ends at
    // the built path instead of an exception.
    if (std::filesystem::is_regular_file(installed, error))
      return installed.lexically_normal().string();
  }
  return builtPath;
}

}  // namespace

std::string DefaultPackage() {
  return InstalledElseBuilt(HOROLAN_INSTALLED_PACKAGE, HOROLAN_DEFAULT_PACKAGE);
}

std::vector<std::string> DefaultPackages() {
  return {DefaultPackage(),
          InstalledElseBuilt(HOROLAN_INSTALLED_STANDARD, HOROLAN_STANDARD_PACKAGE)};
}

namespace {

// Loaded[i] was opened from Paths[i]. After a failed load Loaded is the shorter of the two, so
// lookups run over its size.
struct TSources {
  std::vector<std::string> Paths;
  std::vector<std::unique_ptr<TLoadedPackage>> Loaded;
  bool Done = false;
};

// Never destroyed: the packages are closed by UnloadPackages, while the platform still stands.
TSources& Sources() {
  static auto* sources = new TSources;
  return *sources;
}

}  // namespace

void UsePackage(const std::string& path) {
  Sources().Paths.push_back(path);
}

void LoadComponentClasses() {
  TSources& sources = Sources();
  if (sources.Done)
    return;
  // Set before the loop, so a call after a failed load returns at once and opens nothing twice.
  sources.Done = true;
  if (sources.Paths.empty())
    sources.Paths = DefaultPackages();
  for (const std::string& path : sources.Paths) {
    try {
      sources.Loaded.push_back(std::make_unique<TLoadedPackage>(path));
    } catch (const std::exception& error) {
      // Any failure becomes an input error that names the package, which ends the program with
      // status 2.
      throw TInputError(path + ": " + error.what());
    }
  }
}

std::string PackageHolding(const TypInfo::TClassInfo& info) {
  const TSources& sources = Sources();
  for (std::size_t i = 0; i < sources.Loaded.size(); ++i) {
    if (sources.Loaded[i]->Registered(info))
      return sources.Paths[i];
  }
  return {};
}

System::HMODULE PaletteModule(const TypInfo::TClassInfo& info) {
  for (const auto& loaded : Sources().Loaded) {
    if (loaded->Registered(info))
      return loaded->Module();
  }
  return System::ModuleOf(&info);
}

void UnloadPackages() noexcept {
  TSources& sources = Sources();
  while (!sources.Loaded.empty()) sources.Loaded.pop_back();  // last loaded, first closed
  // With paths and flag reset, a later load starts again from the defaults unless packages are
  // named anew.
  sources.Paths.clear();
  sources.Done = false;
}

}  // namespace Designer
