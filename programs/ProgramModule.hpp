#pragma once

#include "vcl/Packages.hpp"

namespace FormProgram {

// The program itself as a module whose resources the platform finds: its forms travel inside
// it. Natively the program tells the platform where its resource file is linked in, and takes
// that back when the object goes; on Windows the system finds the program's resources itself.
class TProgramModule {
 public:
  TProgramModule();
  ~TProgramModule();
  TProgramModule(const TProgramModule&) = delete;
  TProgramModule& operator=(const TProgramModule&) = delete;

  System::HMODULE Instance() const { return FModule.Instance; }

 private:
  System::TLibModule FModule;
};

}  // namespace FormProgram
