/*
 * Reports changes of one file through a non-blocking inotify descriptor that watches both the file
 * and its folder. The constructor splits the path and sets the two watches. Changed drains the
 * pending events and, when one concerns the file, has WatchFile set the file's watch anew.
 */
#include "loop/ZoneWatch_posix.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace EventLoop {

namespace {

constexpr std::uint32_t FolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr std::uint32_t FileEvents = IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

TZoneWatch::TZoneWatch(std::string file) : FFile(std::move(file)) {
  const std::size_t slash = FFile.rfind('/');
  // `/etc/localtime` gives `/etc` and `localtime`, `/zone` gives `/`, and a bare name gives the
  // current folder.
  FFolder = slash == std::string::npos ? "." : slash == 0 ? "/" : FFile.substr(0, slash);
  FName = slash == std::string::npos ? FFile : FFile.substr(slash + 1);
  FFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (FFd < 0)
    return;
  FFolderWatch = inotify_add_watch(FFd, FFolder.c_str(), FolderEvents);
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
  const int watch = inotify_add_watch(FFd, FFile.c_str(), FileEvents);
  // inotify returns the same number for a file it already watches, so an equal one is still in use
  // and must stay.
  if (FFileWatch >= 0 && FFileWatch != watch && FFileWatch != FFolderWatch)
    inotify_rm_watch(FFd, FFileWatch);
  FFileWatch = watch;
}

bool TZoneWatch::Changed() {
  if (FFd < 0)
    return false;
  bool changed = false;
  alignas(inotify_event) char events[4096];
  // Reads until nothing is left, since unread events would keep Fd() readable and wake the waiter
  // again.
  for (;;) {
    const ssize_t count = read(FFd, events, sizeof events);
    if (count <= 0)
      break;
    for (ssize_t at = 0; at < count;) {
      inotify_event event;
      std::memcpy(&event, events + at, sizeof event);
      const char* name = events + at + sizeof event;
      if (event.wd == FFileWatch || (event.wd == FFolderWatch && event.len > 0 && FName == name)) {
        changed = true;
      }
      // The length counts the null padding after the name, so this lands on the next event's
      // header.
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  if (changed)
    WatchFile();
  return changed;
}

}  // namespace EventLoop
