#include <filesystem>
#include <system_error>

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

}  // namespace

std::string TemporaryPrefix(std::string_view name) {
  return "." + std::string(name) + ".saving-";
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

std::string EditComponentFile(const std::string& path, const TTextChange& change) {
  TFileEdit edit(path);
  std::string text = change(edit.Text());
  if (EndsLinesWithCrLf(edit.Text()))
    text = WithCrLf(text);
  edit.Save(text);
  return text;
}

void WriteComponentFile(const std::string& path, const Classes::TComponent& root) {
  // The whole text first: a component that cannot be written touches no file.
  const std::string text = WriteComponentText(root);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    CreateFileText(path, text);
    return;
  }
  EditComponentFile(path, [&](std::string_view) { return text; });
}

void CreateComponentFile(const std::string& path, const Classes::TComponent& root) {
  CreateFileText(path, WriteComponentText(root));
}

std::string ReadComponentFileText(const std::string& path) {
  return ReadFileText(path);
}

Classes::TComponent* ReadComponentFile(const std::string& path, Classes::TComponent* owner) {
  return ReadComponentText(ReadFileText(path), path, owner);
}

}  // namespace Streaming
