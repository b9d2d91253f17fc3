#include "streaming/FileAccess.hpp"
#include "vcl/Streaming.hpp"

namespace Streaming {

namespace {

// Larger files are refused before they are read: no form comes near this.
constexpr std::size_t MaxFormFileSize = 16u << 20;

}  // namespace

void WriteComponentFile(const std::string& path, const Classes::TComponent& root) {
  // The whole text first: a component that cannot be written touches no file.
  ReplaceFileText(path, WriteComponentText(root));
}

Classes::TComponent* ReadComponentFile(const std::string& path, Classes::TComponent* owner) {
  return ReadComponentText(ReadFileText(path, MaxFormFileSize), path, owner);
}

}  // namespace Streaming
