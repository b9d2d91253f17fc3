#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Manifest.hpp"
#include "vcl/Packages.hpp"

namespace Designer {

// A design package, open for as long as this object lives: opened, its manifest read and
// checked, its load entry run and each contained module's Register called. On the way out the
// classes it registered are withdrawn, its unload entry runs and the library is closed, so that
// nothing of it stays behind, also when opening fails half-way (then EPackageError says why).
class TLoadedPackage {
 public:
  explicit TLoadedPackage(const std::string& path);
  ~TLoadedPackage();
  TLoadedPackage(const TLoadedPackage&) = delete;
  TLoadedPackage& operator=(const TLoadedPackage&) = delete;

  const TPackageManifest& Manifest() const { return FManifest; }
  const std::string& Description() const { return FDescription; }
  System::HMODULE Module() const { return FModule; }
  // Whether the package put `info` on the palette: a class of its own, or one of the platform's
  // that its Register registered.
  bool Registered(const TypInfo::TClassInfo& info) const;

  // Closes the package now; EPackageError when its unload entry fails (it is closed all the
  // same).
  void Unload();

 private:
  TLoadedPackage() = default;
  void Open(const std::string& path);
  void Close() noexcept;
  void Withdraw() noexcept;
  // Another open load of the same library, null when this is its only one.
  TLoadedPackage* OtherLoad() const noexcept;

  System::HMODULE FModule = nullptr;
  TPackageManifest FManifest;
  std::string FDescription;
  void (*FFinalize)() = nullptr;
  // The classes that its Register calls made known, its own and the platform's alike.
  std::vector<const TypInfo::TClassInfo*> FRegistered;
  bool FInitialized = false;
};

// The description resource: UTF-16 text ended by a 16-bit zero, then zero padding.
std::string DecodeDescription(std::span<const std::uint8_t> data);

}  // namespace Designer
