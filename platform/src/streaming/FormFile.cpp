#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/RegularFile.hpp"
#include "streaming/FileAccess.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Streaming {

namespace {

// A form whose lines end in CR LF keeps them: the writer ends lines with LF alone.
bool EndsLinesWithCrLf(std::string_view text) {
  const std::size_t end = text.find('\n');
  return end != std::string_view::npos && end > 0 && text[end - 1] == '\r';
}

std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      out += '\r';
    out += text[i];
  }
  return out;
}

// The writer keeps to the size the reader takes: a save that would make a form no command can
// read again is refused, and the file stays as it was.
void CheckSavedSize(const std::string& path, std::string_view text) {
  if (text.size() > MaxFormFileSize) {
    SaveFailed(path, "the form would be " + std::to_string(text.size()) + " bytes, more than the " +
                         Platform::SizeCap(MaxFormFileSize) +
                         " a form file may hold; the file is left as it was");
  }
}

// A hidden name beside the form: `.`, the form's name, `mark` and `more` bytes that the caller
// adds. A name in a directory holds at most 255 bytes on the systems we save on; a form whose own
// name leaves no room for the rest keeps its first bytes and a hash of the whole name, so the
// name stays one form's own and the next save still finds it.
std::string BesideName(std::string_view name, std::string_view mark, std::size_t more) {
  constexpr std::size_t MaxName = 255;
  const std::size_t room = MaxName - 1 - mark.size() - more;
  if (name.size() <= room)
    return "." + std::string(name) + std::string(mark);
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a, 64 bits
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211u;
  }
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hashed(16, '0');
  for (std::size_t i = 0; i < hashed.size(); ++i)
    hashed[hashed.size() - 1 - i] = Digits[(hash >> (4 * i)) & 0xF];
  return "." + std::string(name.substr(0, room - 1 - hashed.size())) + "~" + hashed +
         std::string(mark);
}

}  // namespace

std::string TemporaryPrefix(std::string_view name) {
  return BesideName(name, ".saving-", TemporarySuffixLength);
}

std::string LockFileName(std::string_view name) {
  return BesideName(name, ".lock", 0);
}

void SaveFailed(const std::string& path, const std::string& why) {
  throw Classes::EWriteError("Cannot save " + path + ": " + why);
}

std::string HardLinksReason(std::uintmax_t links) {
  return "the file has " + std::to_string(links) +
         " hard links, which saving through a new file would split; save a copy that has one "
         "link instead";
}

std::string ReadFileText(const std::string& path) {
  try {
    return SysUtils::ReadRegularFile(path, MaxFormFileSize, FormFileKind);
  } catch (const SysUtils::EFileError& error) {
    throw Classes::EReadError(path, 0, 0, error.Message());
  }
}

std::string EditComponentFile(const std::string& path, const TTextChange& change, TLockWait wait) {
  TFileEdit edit(path, wait);
  std::string text = change(edit.Text());
  if (EndsLinesWithCrLf(edit.Text()))
    text = WithCrLf(text);
  CheckSavedSize(path, text);
  edit.Save(text);
  return text;
}

void WriteComponentFile(const std::string& path, const Classes::TComponent& root) {
  // The whole text first: a component that cannot be written touches no file.
  const std::string text = WriteComponentText(root);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    CheckSavedSize(path, text);
    CreateFileText(path, text);
    return;
  }
  EditComponentFile(
      path, [&](std::string_view) { return text; }, TLockWait::Wait);
}

void CreateComponentFile(const std::string& path, const Classes::TComponent& root) {
  const std::string text = WriteComponentText(root);
  CheckSavedSize(path, text);
  CreateFileText(path, text);
}

std::string ReadComponentFileText(const std::string& path) {
  return ReadFileText(path);
}

Classes::TComponent* ReadComponentFile(const std::string& path, Classes::TComponent* owner) {
  return ReadComponentText(ReadFileText(path), path, owner);
}

}  // namespace Streaming
