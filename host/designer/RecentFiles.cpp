/*
 * Keeps a short list of form paths in a text file and works out where that file lives. Add builds
 * on Read: it takes the current list, moves the new path to the front and replaces the file.
 * Failures do not leave either method: Read gives an empty list and Add gives false.
 */
#include "RecentFiles.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

// A line that can be a path of ours: not empty, absolute, and with no control byte, which a
// list that is not ours (or is broken) would hold.
bool LooksLikePath(const std::string& line) {
  if (line.empty() || !std::filesystem::path(line).is_absolute())
    return false;
  // A newline is among the bytes refused, so a path cannot split into two lines of the file.
  return std::none_of(line.begin(), line.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

}  // namespace

std::string RecentFilesPath() {
#if defined(_WIN32)
  const std::string base = Environment("LOCALAPPDATA");
  return base.empty() ? std::string() : base + "\\Horolan\\recent";
#else
  std::string base = Environment("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME counts as unset, since it would depend on the working directory.
  if (base.empty() || !std::filesystem::path(base).is_absolute()) {
    const std::string home = Environment("HOME");
    if (home.empty())
      return {};
    base = home + "/.local/state";
  }
  return base + "/horolan/recent";
#endif
}

std::vector<std::string> TRecentFiles::Read() const noexcept {
  std::vector<std::string> paths;
  try {
    if (FFile.empty())
      return paths;
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(FFile, error)))
      return paths;
    const std::string text = SysUtils::ReadRegularFile(FFile, MostBytes, "a list of recent files");
    std::size_t start = 0;
    while (start < text.size() && paths.size() < MostKept) {
      std::size_t end = text.find('\n', start);
      // The last line may lack its newline; start then passes the end of the text and the loop
      // stops.
      if (end == std::string::npos)
        end = text.size();
      std::string line = text.substr(start, end - start);
      // Accepts lines that end in CR LF.
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      // The first of two equal lines stays, which is the newer one.
      if (LooksLikePath(line) && std::find(paths.begin(), paths.end(), line) == paths.end())
        paths.push_back(std::move(line));
      start = end + 1;
    }
  } catch (...) {
    // A list that cannot be read is no list: the designer goes on without it.
    paths.clear();
  }
  return paths;
}

bool TRecentFiles::Add(const std::string& path) noexcept {
  try {
    if (FFile.empty() || !LooksLikePath(path))
      return false;
    std::vector<std::string> paths = Read();
    // Removed before it is inserted, so a known path moves to the front. A new one on a full list
    // makes 11, and the oldest is dropped.
    std::erase(paths, path);
    paths.insert(paths.begin(), path);
    if (paths.size() > MostKept)
      paths.resize(MostKept);
    const std::filesystem::path file(FFile);
    std::error_code error;
    // An error here needs no test: without the folder the stream below fails to open.
    std::filesystem::create_directories(file.parent_path(), error);
    // In the same folder as the list, so the rename does not cross file systems.
    const std::filesystem::path temporary = file.string() + ".new";
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      for (const std::string& line : paths) out << line << '\n';
      // Flushed before the test, so that a write failing late, as on a full disk, is seen before
      // the old list is replaced.
      out.flush();
      if (!out) {
        // Closed first, as Windows may refuse to remove an open file.
        out.close();
        std::filesystem::remove(temporary, error);
        return false;
      }
    }
    std::filesystem::rename(temporary, file, error);
    if (error) {
      std::filesystem::remove(temporary, error);
      return false;
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace Designer
