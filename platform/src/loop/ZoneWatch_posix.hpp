#pragma once

namespace EventLoop {

// Watches the file that gives the system's time zone when TZ is unset, through inotify, so that
// the clock reads the zone again when, and only when, it has changed: the file written over, or
// the link replaced to point at another zone.
class TZoneWatch {
 public:
  // Never fails: where the system cannot watch, Fd() is -1.
  TZoneWatch();
  ~TZoneWatch();
  TZoneWatch(const TZoneWatch&) = delete;
  TZoneWatch& operator=(const TZoneWatch&) = delete;

  // Readable when something happened to the zone file; -1 when nothing is watched.
  int Fd() const { return FFd; }
  // Reads what happened; true when the zone file changed.
  bool Changed();

 private:
  void WatchFile();

  int FFd = -1;
  int FFolderWatch = -1;  // the folder, for the link replaced or the file made anew
  int FFileWatch = -1;    // the file the link points at, for a change in place
};

}  // namespace EventLoop
