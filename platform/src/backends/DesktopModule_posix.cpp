#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/DesktopModule.hpp"
#include "vcl/Backends.hpp"
#include "vcl/System.hpp"

namespace Backends {

TDesktopBackend::~TDesktopBackend() = default;

namespace {

// The module's entry, or why there is none, found once for the process.
struct TDesktopModule {
  TOpenDesktopWindows Open = nullptr;
  std::string Refused;
};

// The module lives beside the platform's library, wherever that was found: the build tree, an
// installed prefix, the Debian package, or what a program made from forms was linked against.
std::string ModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DesktopWindows), &info) == 0 || info.dli_fname == nullptr)
    return DesktopModuleFile;
  const std::string platform = info.dli_fname;
  const std::size_t slash = platform.rfind('/');
  return slash == std::string::npos ? std::string(DesktopModuleFile)
                                    : platform.substr(0, slash + 1) + DesktopModuleFile;
}

// Whether the open file may be loaded as our own install's module, and if not, why: a regular
// file of root or of this user that not everyone can change, and a shared object of this
// machine. The file is
// loaded through this descriptor, so what is loaded is what was looked at.
std::string RefusalOf(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0)
    return std::strerror(errno);
  if (!S_ISREG(status.st_mode))
    return "not a regular file";
  // A tree made under a umask of 002 has group-writable files; one anyone may write is no one's.
  if ((status.st_mode & S_IWOTH) != 0)
    return "anyone may change it";
  if (status.st_uid != 0 && status.st_uid != geteuid())
    return "owned by another user";
#if UINTPTR_MAX == 0xFFFFFFFFu
  using THeader = Elf32_Ehdr;
#else
  using THeader = Elf64_Ehdr;
#endif
  THeader header{};
  if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_type != ET_DYN)
    return "not a shared library";
  // The platform's own library, mapped from its start, says what this build's libraries are.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&DesktopWindows), &info) != 0 && info.dli_fbase != nullptr) {
    const auto& own = *static_cast<const THeader*>(info.dli_fbase);
    if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
        header.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header.e_machine != own.e_machine)
      return "a library of another machine";
  }
  return {};
}

TDesktopModule Load() {
  TDesktopModule module;
  const std::string path = ModulePath();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    module.Refused = path + ": " + std::strerror(errno);
    return module;
  }
  if (std::string refusal = RefusalOf(fd); !refusal.empty()) {
    close(fd);
    module.Refused = path + ": " + refusal;
    return module;
  }
  // The descriptor stays open: the loader knows the module by this name, which must never come
  // to mean another file (the host loads its checked packages by such names too).
  const std::string held = "/proc/self/fd/" + std::to_string(fd);
  void* handle = dlopen(held.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    close(fd);
    module.Refused = path + ": " + (why != nullptr ? why : "cannot be loaded");
    return module;
  }
  module.Open = reinterpret_cast<TOpenDesktopWindows>(dlsym(handle, OpenDesktopWindowsName));
  if (module.Open == nullptr)
    module.Refused = path + ": not the module of the desktop's windows";
  return module;
}

const TDesktopModule& Module() {
  static const TDesktopModule module = Load();
  return module;
}

std::unique_ptr<TDesktopBackend> Open() {
  const TDesktopModule& module = Module();
  if (module.Open == nullptr)
    throw System::EInvalidOperation("the desktop's windows cannot be shown: " + module.Refused);
  return std::unique_ptr<TDesktopBackend>(module.Open());
}

}  // namespace

std::unique_ptr<TDesktopBackend> DesktopWindows() {
  switch (ChosenScreen()) {
    case TScreenChoice::Terminal:
      return nullptr;
    case TScreenChoice::Window:
      return Open();
    case TScreenChoice::Any:
      break;
  }
  // Without a display named there is nothing to try; one named but not reachable leaves the
  // terminal as well, and so does a module that is not there to reach it with, which is said.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0')
    return nullptr;
  if (Module().Open == nullptr) {
    std::fprintf(stderr,
                 "%s: the desktop's windows cannot be shown: %s; the terminal shows the forms\n",
                 program_invocation_short_name, Module().Refused.c_str());
    return nullptr;
  }
  try {
    return Open();
  } catch (const System::EInvalidOperation&) {
    return nullptr;
  }
}

}  // namespace Backends
