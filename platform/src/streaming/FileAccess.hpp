#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What reading and saving a form file asks of the system; each build has its own.
namespace Streaming {

// The whole content of a regular file of at most `limit` bytes; Classes::EReadError naming the
// file when it cannot be read, is no regular file or is larger.
std::string ReadFileText(const std::string& path, std::size_t limit);

// Puts `text` in the file's place through a new file beside it, flushed to disk and renamed over
// it, so a failed save leaves the previous file whole (Classes::EWriteError). The file keeps its
// permissions; a new one is readable by all, as documents are.
void ReplaceFileText(const std::string& path, std::string_view text);

}  // namespace Streaming
