#include "loop/ZoneWatch_posix.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace EventLoop {

namespace {

constexpr const char* ZoneFile = "/etc/localtime";
constexpr const char* ZoneFolder = "/etc";
constexpr const char* ZoneFileName = "localtime";

constexpr std::uint32_t FolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr std::uint32_t FileEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

TZoneWatch::TZoneWatch() : FFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (FFd < 0)
    return;
  FFolderWatch = inotify_add_watch(FFd, ZoneFolder, FolderEvents);
  if (FFolderWatch < 0) {
    close(FFd);
    FFd = -1;
    return;
  }
  WatchFile();
}

TZoneWatch::~TZoneWatch() {
  if (FFd >= 0)
    close(FFd);
}

// The link may now lead to another file: that one is watched instead. A zone file that is not
// there is watched for through the folder alone.
void TZoneWatch::WatchFile() {
  const int watch = inotify_add_watch(FFd, ZoneFile, FileEvents);
  if (FFileWatch >= 0 && FFileWatch != watch && FFileWatch != FFolderWatch)
    inotify_rm_watch(FFd, FFileWatch);
  FFileWatch = watch;
}

bool TZoneWatch::Changed() {
  if (FFd < 0)
    return false;
  bool changed = false;
  alignas(inotify_event) char events[4096];
  for (;;) {
    const ssize_t count = read(FFd, events, sizeof events);
    if (count <= 0)
      break;
    for (ssize_t at = 0; at < count;) {
      inotify_event event;
      std::memcpy(&event, events + at, sizeof event);
      const char* name = events + at + sizeof event;
      if (event.wd == FFileWatch ||
          (event.wd == FFolderWatch && event.len > 0 && std::strcmp(name, ZoneFileName) == 0)) {
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  if (changed)
    WatchFile();
  return changed;
}

}  // namespace EventLoop
