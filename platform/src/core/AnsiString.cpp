#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <ostream>

#include "vcl/System.hpp"

namespace System {

AnsiString::Block* AnsiString::NewBlock(int capacity) {
  auto* block =
      static_cast<Block*>(GetMem(offsetof(Block, text) + static_cast<std::size_t>(capacity) + 1));
  block->refCount = 1;
  block->length = 0;
  block->capacity = capacity;
  block->text[0] = '\0';
  return block;
}

AnsiString::AnsiString(const char* text) : AnsiString(std::string_view(text)) {}

AnsiString::AnsiString(std::string_view text) {
  if (text.empty())
    return;
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
    throw EOutOfMemory();
  }
  const int length = static_cast<int>(text.size());
  block_ = NewBlock(length);
  std::memcpy(block_->text, text.data(), text.size());
  block_->text[length] = '\0';
  block_->length = length;
}

AnsiString::AnsiString(AnsiString&& other) noexcept : block_(other.block_) {
  other.block_ = nullptr;
}

AnsiString& AnsiString::operator=(const AnsiString& other) noexcept {
  Block* shared = other.block_;  // `other` may be this very string
  if (shared)
    ++shared->refCount;
  Release();
  block_ = shared;
  return *this;
}

AnsiString& AnsiString::operator=(AnsiString&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = other.block_;
    other.block_ = nullptr;
  }
  return *this;
}

// Leaves this string the only holder of a block with room for `length` characters; a shared
// or too small block is copied, with room to grow so that appends in a row stay cheap.
void AnsiString::MakeUniqueWithRoom(int length) {
  if (block_ && block_->refCount == 1 && block_->capacity >= length)
    return;
  const int current = Length();
  const int capacity = std::max(length, std::min(2 * current, std::numeric_limits<int>::max() / 2));
  Block* fresh = NewBlock(capacity);
  if (current > 0)
    std::memcpy(fresh->text, block_->text, static_cast<std::size_t>(current) + 1);
  fresh->length = current;
  Release();
  block_ = fresh;
}

void AnsiString::Rewrite(int capacity) {
  if (block_ && block_->refCount == 1 && block_->capacity >= capacity) {
    block_->length = 0;
    block_->text[0] = '\0';
    return;
  }
  Block* fresh = capacity > 0 ? NewBlock(capacity) : nullptr;
  Release();
  block_ = fresh;
}

void AnsiString::Reserve(int length) {
  if (length > Length())
    MakeUniqueWithRoom(length);
}

AnsiString& AnsiString::AppendGrowing(std::string_view tail) {
  if (tail.empty())
    return *this;
  if (tail.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2 - Length())) {
    throw EOutOfMemory();
  }
  if (block_ && tail.data() >= block_->text && tail.data() <= block_->text + block_->length) {
    // The tail lies inside this very string, which the append may move: copy it first.
    const AnsiString copy(tail);
    return *this += copy.View();
  }
  const int length = Length() + static_cast<int>(tail.size());
  MakeUniqueWithRoom(length);
  std::memcpy(block_->text + block_->length, tail.data(), tail.size());
  block_->length = length;
  block_->text[length] = '\0';
  return *this;
}

AnsiString operator+(const AnsiString& head, std::string_view tail) {
  AnsiString result;
  result.Reserve(head.Length() + static_cast<int>(tail.size()));
  result += head.View();
  result += tail;
  return result;
}

bool operator==(const AnsiString& a, const AnsiString& b) noexcept {
  return a.block_ == b.block_ || a.View() == b.View();
}

std::ostream& operator<<(std::ostream& out, const AnsiString& text) {
  return out << text.View();
}

}  // namespace System
