#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/Clock.hpp"
#include "core/MonotonicClock_posix.hpp"

namespace Platform {

namespace {

// The system's calls that every new second makes, each through an address kept here with the
// clock's other data: a call to another library would go through the library's table of
// addresses, a page of its own. The address that nothing changes is volatile, so that the
// compiler reads it here rather than calling through the table again.
using TClockGetTime = int (*)(clockid_t, timespec*);
using TLocalTimeOf = tm* (*)(const time_t*, tm*);
constinit volatile TClockGetTime clockGetTime = &clock_gettime;
constinit volatile TLocalTimeOf localTimeOf = &localtime_r;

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
