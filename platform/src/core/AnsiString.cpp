/*
 * Keeps byte strings in reference-counted blocks, where an empty string may have no block at all.
 * Copy assignment shares a block by raising its count, and a move hands it over. Appending first
 * goes through MakeUniqueWithRoom, so other holders of a shared block never see the change.
 * Lengths are int, and both the constructor and the append hold them to half of int's maximum.
 */
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <ostream>

#include "vcl/System.hpp"

namespace System {

AnsiString::TBlock* AnsiString::NewBlock(int capacity) {
  // The extra byte is for the terminator, which capacity leaves out.
  auto* block =
      static_cast<TBlock*>(GetMem(offsetof(TBlock, Text) + static_cast<std::size_t>(capacity) + 1));
  block->RefCount = 1;
  block->Length = 0;
  block->Capacity = capacity;
  block->Text[0] = '\0';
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
  FBlock = NewBlock(length);
  std::memcpy(FBlock->Text, text.data(), text.size());
  FBlock->Text[length] = '\0';
  FBlock->Length = length;
}

AnsiString::AnsiString(AnsiString&& other) noexcept : FBlock(other.FBlock) {
  other.FBlock = nullptr;
}

AnsiString& AnsiString::operator=(const AnsiString& other) noexcept {
  TBlock* shared = other.FBlock;  // `other` may be this very string
  // Counted before Release: on self-assignment a sole holder goes from 1 to 2 and back, instead of
  // losing its block.
  if (shared)
    ++shared->RefCount;
  Release();
  FBlock = shared;
  return *this;
}

AnsiString& AnsiString::operator=(AnsiString&& other) noexcept {
  if (this != &other) {
    Release();
    FBlock = other.FBlock;
    other.FBlock = nullptr;
  }
  return *this;
}

// Leaves this string the only holder of a block with room for `length` characters; a shared
// or too small block is copied, with room to grow so that appends in a row stay cheap.
void AnsiString::MakeUniqueWithRoom(int length) {
  if (FBlock && FBlock->RefCount == 1 && FBlock->Capacity >= length)
    return;
  const int current = Length();
  // Doubling cannot overflow, as lengths stay within half of int's maximum. Adding one character
  // to a full 10 gives room for 20, so the next nine fit in place.
  const int capacity = std::max(length, std::min(2 * current, std::numeric_limits<int>::max() / 2));
  TBlock* fresh = NewBlock(capacity);
  if (current > 0)
    std::memcpy(fresh->Text, FBlock->Text, static_cast<std::size_t>(current) + 1);
  fresh->Length = current;
  Release();
  FBlock = fresh;
}

// Drops the text but keeps a block that is unshared and large enough; otherwise a shared block is
// left to its other holders.
void AnsiString::Rewrite(int capacity) {
  if (FBlock && FBlock->RefCount == 1 && FBlock->Capacity >= capacity) {
    FBlock->Length = 0;
    FBlock->Text[0] = '\0';
    return;
  }
  TBlock* fresh = capacity > 0 ? NewBlock(capacity) : nullptr;
  Release();
  FBlock = fresh;
}

void AnsiString::Reserve(int length) {
  if (length > Length())
    MakeUniqueWithRoom(length);
}

AnsiString& AnsiString::AppendGrowing(std::string_view tail) {
  if (tail.empty())
    return *this;
  // Subtracting from the limit, rather than adding the lengths, keeps the check itself from
  // overflowing.
  if (tail.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2 - Length())) {
    throw EOutOfMemory();
  }
  if (FBlock && tail.data() >= FBlock->Text && tail.data() <= FBlock->Text + FBlock->Length) {
    // The tail lies inside this very string, which the append may move: copy it first.
    const AnsiString copy(tail);
    // The copy has a block of its own, so this second pass skips the overlap branch.
    return *this += copy.View();
  }
  const int length = Length() + static_cast<int>(tail.size());
  MakeUniqueWithRoom(length);
  std::memcpy(FBlock->Text + FBlock->Length, tail.data(), tail.size());
  FBlock->Length = length;
  FBlock->Text[length] = '\0';
  return *this;
}

AnsiString operator+(const AnsiString& head, std::string_view tail) {
  AnsiString result;
  // Reserving the total first lets both appends fill one block.
  result.Reserve(head.Length() + static_cast<int>(tail.size()));
  result += head.View();
  result += tail;
  return result;
}

bool operator==(const AnsiString& a, const AnsiString& b) noexcept {
  return a.FBlock == b.FBlock || a.View() == b.View();
}

std::ostream& operator<<(std::ostream& out, const AnsiString& text) {
  return out << text.View();
}

}  // namespace System
