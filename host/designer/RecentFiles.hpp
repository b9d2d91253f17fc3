#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Designer {

// The forms the user designed last, newest first, kept in the user's state directory between
// runs of the designer: one absolute path a line.
class TRecentFiles {
 public:
  // How many the list keeps, and the largest file it reads (a longer one is no list of ours).
  static constexpr std::size_t MostKept = 10;
  static constexpr std::size_t MostBytes = 64 * 1024;

  // The list at `file`; RecentFilesPath() is the user's.
  explicit TRecentFiles(std::string file) : FFile(std::move(file)) {}

  // What the file holds, at most MostKept paths; nothing for a file that is missing, too large,
  // not a regular file or not text. Never throws.
  std::vector<std::string> Read() const noexcept;
  // Puts `path` first (once), keeps MostKept, and writes the list atomically: a temporary file
  // beside it renamed over it, so a reader never sees half a list. Whether it was written.
  bool Add(const std::string& path) noexcept;

  const std::string& File() const { return FFile; }

 private:
  std::string FFile;
};

// Where the user's list lives: $XDG_STATE_HOME/horolan/recent (by default
// ~/.local/state/horolan/recent); on Windows %LOCALAPPDATA%\Horolan\recent. Empty when the
// environment names no such place.
std::string RecentFilesPath();

}  // namespace Designer
