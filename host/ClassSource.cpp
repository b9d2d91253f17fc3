#include "ClassSource.hpp"

#include <memory>
#include <vector>

#include "Command.hpp"
#include "LoadedPackage.hpp"

namespace Designer {

namespace {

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
  sources.Done = true;
  if (sources.Paths.empty())
    sources.Paths.emplace_back(HOROLAN_DEFAULT_PACKAGE);
  for (const std::string& path : sources.Paths) {
    try {
      sources.Loaded.push_back(std::make_unique<TLoadedPackage>(path));
    } catch (const std::exception& error) {
      throw TInputError(path + ": " + error.what());
    }
  }
}

void UnloadPackages() noexcept {
  TSources& sources = Sources();
  while (!sources.Loaded.empty()) sources.Loaded.pop_back();  // last loaded, first closed
  sources.Paths.clear();
  sources.Done = false;
}

}  // namespace Designer
