#include "LoadedPackage.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include "CheckedLibrary.hpp"
#include "ExportNames.hpp"
#include "LibraryFile.hpp"
#include "LibraryImage.hpp"
#include "OwnFile.hpp"
#include "vcl/ByteReader.hpp"
#include "vcl/Classes.hpp"

namespace Designer {

namespace {

using TEntry = void (*)();

TEntry Entry(System::HMODULE module, const std::string& name) {
  return reinterpret_cast<TEntry>(System::GetModuleEntry(module, name));
}

std::span<const std::uint8_t> Resource(const TLibraryImage& image, std::string_view name,
                                       std::string_view missing) {
  for (const System::TResource& resource : image.Resources) {
    if (resource.Type == static_cast<std::uint16_t>(System::TResourceType::RCData) &&
        resource.Name == name) {
      return resource.Data;
    }
  }
  throw System::EPackageError(std::string(missing));
}

// This build's system loads only its own kind of library; the other build's packages can be
// inspected, not loaded.
void CheckLoadable(const TLibraryImage& image) {
  if (image.Kind == OwnLibraryKind)
    return;
  throw System::EPackageError(image.Kind == TLibraryKind::Pe
                                  ? "a Windows (PE32) package: load it with the Windows designer"
                                  : "a native (ELF) package: load it with the native designer");
}

// Runs a package entry; what it raises comes back as one line naming the entry. Memory running
// out is no fault of the package and passes as it is.
void Call(TEntry entry, const std::string& name) {
  try {
    entry();
  } catch (const System::EOutOfMemory&) {
    throw;
  } catch (const std::exception& error) {
    throw System::EPackageError(name + " failed: " + error.what());
  } catch (...) {
    throw System::EPackageError(name + " failed");
  }
}

// The packages open in this process. The system opens a library once however often it is loaded;
// the loads of one library share its registration, which stays until the last of them closes.
std::vector<TLoadedPackage*>& OpenLoads() {
  static std::vector<TLoadedPackage*> loads;
  return loads;
}

}  // namespace

std::string DecodeDescription(std::span<const std::uint8_t> data) {
  return System::TByteReader(data, "the description").WideText("the text");
}

TLoadedPackage::TLoadedPackage(const std::string& path) try : TLoadedPackage() {
  Open(path);
} catch (const std::bad_alloc&) {
  throw System::EOutOfMemory();  // the host reports running out of memory as the platform does
}

void TLoadedPackage::Open(const std::string& path) {
  // Whether the file is a package is read from the file, before the system's loader runs any
  // code of it: a library that is no package would run its constructors, and one cut short
  // would be mapped and fault where the missing part was touched. The loader opens the bytes
  // that were checked, never the path again.
  std::string loadPath;
  {
    const std::vector<std::uint8_t> file = ReadLibraryFile(path);
    const TLibraryImage image = ReadLibraryImage(file);
    CheckLoadable(image);
    FManifest = ReadManifest(Resource(image, "PACKAGEINFO", "the library has no package manifest"));
    if (auto problem = DesignPackageProblem(FManifest))
      throw System::EPackageError(*problem);
    FDescription =
        DecodeDescription(Resource(image, "DESCRIPTION", "the library has no description"));
    loadPath = CheckedLibraryPath(path, file);
  }
  FModule = System::OpenModule(loadPath);
  try {
    OpenLoads().push_back(this);
    if (TLoadedPackage* open = OtherLoad()) {
      // Loaded already: its classes are registered and stay so while either load is open.
      FFinalize = open->FFinalize;
      FRegistered = open->FRegistered;
      return;
    }
    const TEntry initialize = Entry(FModule, "Initialize");
    FFinalize = Entry(FModule, "Finalize");
    if (initialize == nullptr || FFinalize == nullptr) {
      throw System::EPackageError("the library lacks its Initialize or Finalize entry");
    }
    Call(initialize, "Initialize");
    FInitialized = true;
    const auto before = Classes::RegisteredClasses();
    const std::vector<const TypInfo::TClassInfo*> known(before.begin(), before.end());
    for (const auto& module : FManifest.Contains) {
      const std::string name = Horolan::RegisterEntryName(module.Name);
      if (const TEntry registerEntry = Entry(FModule, name))
        Call(registerEntry, name);
    }
    for (const TypInfo::TClassInfo* info : Classes::RegisteredClasses()) {
      if (std::find(known.begin(), known.end(), info) == known.end())
        FRegistered.push_back(info);
    }
  } catch (...) {
    Close();
    throw;
  }
}

bool TLoadedPackage::Registered(const TypInfo::TClassInfo& info) const {
  return System::ModuleOf(&info) == FModule ||
         std::find(FRegistered.begin(), FRegistered.end(), &info) != FRegistered.end();
}

TLoadedPackage::~TLoadedPackage() {
  Close();
}

TLoadedPackage* TLoadedPackage::OtherLoad() const noexcept {
  for (TLoadedPackage* load : OpenLoads()) {
    if (load != this && load->FModule == FModule)
      return load;
  }
  return nullptr;
}

void TLoadedPackage::Unload() {
  if (FModule == nullptr || OtherLoad() != nullptr) {
    Close();  // another load still holds the library: it withdraws and unloads it
    return;
  }
  Withdraw();
  const bool initialized = std::exchange(FInitialized, false);
  try {
    if (initialized)
      Call(FFinalize, "Finalize");
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

// Allocates nothing: it runs while the library is closed, also when memory has run out.
void TLoadedPackage::Withdraw() noexcept {
  Classes::UnRegisterModuleClasses(FModule);
  for (const TypInfo::TClassInfo* info : FRegistered) Classes::UnRegisterComponent(*info);
  FRegistered.clear();
}

void TLoadedPackage::Close() noexcept {
  if (FModule == nullptr)
    return;
  std::erase(OpenLoads(), this);
  if (TLoadedPackage* other = OtherLoad()) {
    // The library stays open for the other load, which finalizes it when it goes.
    other->FInitialized = other->FInitialized || std::exchange(FInitialized, false);
    FRegistered.clear();
  } else {
    Withdraw();
  }
  if (std::exchange(FInitialized, false)) {
    try {
      FFinalize();
    } catch (...) {  // NOLINT(bugprone-empty-catch): the library goes all the same
    }
  }
  System::CloseModule(FModule);
  FModule = nullptr;
}

}  // namespace Designer
