#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Clock.hpp"
#include "core/MonotonicClock_posix.hpp"

namespace Platform {

namespace {

// The system's calls that every new second makes, each through an address kept here with the
// clock's other data: a call to another library would go through the library's table of
// addresses, a page of its own, and the C library's clock_gettime is one more page of code that
// reaches the system's clock through a pointer on a page of the dynamic loader's. Where the
// system maps its clock's code into the process (the vDSO), that code is called directly. The
// address that nothing changes is volatile, so that the compiler reads it here rather than
// calling through the table again.
using TClockGetTime = int (*)(clockid_t, timespec*);
using TLocalTimeOf = tm* (*)(const time_t*, tm*);
constinit TClockGetTime clockGetTime = &clock_gettime;
constinit volatile TLocalTimeOf localTimeOf = &localtime_r;

// The clock_gettime that the system maps into the process, found by name in the symbol table
// of that image; null when there is none.
TClockGetTime SystemImageClock() {
  const unsigned long image = getauxval(AT_SYSINFO_EHDR);
  if (image == 0)
    return nullptr;
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(image);
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(image + header->e_phoff);
  ElfW(Addr) bias = 0;
  bool loaded = false;
  const ElfW(Dyn)* dynamic = nullptr;
  for (int i = 0; i < header->e_phnum; ++i) {
    if (segments[i].p_type == PT_LOAD && !loaded) {
      bias = image + segments[i].p_offset - segments[i].p_vaddr;
      loaded = true;
    } else if (segments[i].p_type == PT_DYNAMIC) {
      dynamic = reinterpret_cast<const ElfW(Dyn)*>(image + segments[i].p_offset);
    }
  }
  if (!loaded || dynamic == nullptr)
    return nullptr;
  const ElfW(Sym)* symbols = nullptr;
  const char* names = nullptr;
  const ElfW(Word)* hash = nullptr;
  for (const ElfW(Dyn)* entry = dynamic; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_SYMTAB)
      symbols = reinterpret_cast<const ElfW(Sym)*>(bias + entry->d_un.d_ptr);
    else if (entry->d_tag == DT_STRTAB)
      names = reinterpret_cast<const char*>(bias + entry->d_un.d_ptr);
    else if (entry->d_tag == DT_HASH)
      hash = reinterpret_cast<const ElfW(Word)*>(bias + entry->d_un.d_ptr);
  }
  if (symbols == nullptr || names == nullptr || hash == nullptr)
    return nullptr;
  const ElfW(Word) count = hash[1];  // the hash table's chains: one for each symbol
  for (ElfW(Word) i = 0; i < count; ++i) {
    const ElfW(Sym)& symbol = symbols[i];
    if ((symbol.st_info & 0xf) != STT_FUNC || symbol.st_shndx == SHN_UNDEF)
      continue;
    const char* name = names + symbol.st_name;
    // The name on x86 and RISC-V; on ARM and POWER, the other.
    if (std::strcmp(name, "__vdso_clock_gettime") == 0 ||
        std::strcmp(name, "__kernel_clock_gettime") == 0)
      return reinterpret_cast<TClockGetTime>(bias + symbol.st_value);
  }
  return nullptr;
}

// Before the program starts; a reading made earlier still goes through the C library.
struct TFindSystemImageClock {
  TFindSystemImageClock() {
    if (const TClockGetTime found = SystemImageClock())
      clockGetTime = found;
  }
} findSystemImageClock;

// The largest zone file read: the system's are a few KiB.
constexpr off_t ZoneFileLimit = 1 << 20;

// The file the system's library reads the zone from: TZ's file (after an optional ':'), by its
// path or under TZDIR, or the system's own zone when TZ is not set. Empty for a zone that names
// no file (an empty TZ is UTC).
std::string ZoneFile() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr)
    return "/etc/localtime";
  std::string name = tz[0] == ':' ? tz + 1 : tz;
  if (name.empty() || name[0] == '/')
    return name;
  const char* folder = std::getenv("TZDIR");
  return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/usr/share/zoneinfo") +
         "/" + name;
}

// Whether the zone file may be read as the system's library reads it: open never waits (a
// FIFO), and what it reads is a regular file of a zone's size. A file that is not there is no
// file to read: the library reads TZ as a rule then.
bool ZoneFileReadable(const std::string& path) {
  if (path.empty())
    return true;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return true;
  struct stat info {};
  const bool regular =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= ZoneFileLimit;
  close(fd);
  return regular;
}

}  // namespace

// A zone file that is no regular file (a FIFO would hold the read forever) counts as UTC, as
// one that cannot be read does: the library is given UTC for that reading alone, and TZ is put
// back as it was.
void ReadTimeZone() {
  if (ZoneFileReadable(ZoneFile())) {
    tzset();  // TZ, or the system's zone file
    return;
  }
  const char* tz = std::getenv("TZ");
  const bool set = tz != nullptr;
  const std::string value = set ? tz : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  if (set) {
    setenv("TZ", value.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

// localtime_r keeps to the zone last read: it looks at neither TZ nor the zone file again.
[[gnu::hot]] bool ToLocalTime(std::time_t second, std::tm& local) {
  return localTimeOf(&second, &local) != nullptr;
}

[[gnu::hot]] SysUtils::TLocalTimeCache::TReading RealTimeNow() {
  timespec now{};
  clockGetTime(CLOCK_REALTIME, &now);
  return {now.tv_sec, now.tv_nsec};
}

[[gnu::hot]] std::int64_t MonotonicNowMs() {
  timespec now{};
  clockGetTime(MonotonicClockId, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace Platform
