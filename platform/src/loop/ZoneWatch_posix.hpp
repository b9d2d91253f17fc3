#pragma once

#include <string>

namespace EventLoop {

// Watches the file that gives the system's time zone when TZ is unset, through inotify, so that
// the clock reads the zone again when, and only when, it has changed: the file written over, or
// the link replaced to point at another zone.
class TZoneWatch {
 public:
  // The system's zone file, or another in its place. Never fails: where the system cannot
  // watch, Fd() is -1.
  explicit TZoneWatch(std::string file = "/etc/localtime");
  ~TZoneWatch();
  TZoneWatch(const TZoneWatch&) = delete;
  TZoneWatch& operator=(const TZoneWatch&) = delete;

  // Readable when something happened to the zone file; -1 when nothing is watched.
  int Fd() const { return FFd; }
  // Reads what happened; true when the zone file changed.
  bool Changed();

 private:
  void WatchFile();

  std::string FFile;
  std::string FFolder;
  std::string FName;  // the file's name in its folder
  int FFd = -1;
  int FFolderWatch = -1;  // the folder, for the link replaced or the file made anew
  int FFileWatch = -1;    // the file the link points at, for a change in place
};

}  // namespace EventLoop
