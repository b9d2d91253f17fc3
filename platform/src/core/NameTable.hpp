#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <utility>

#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace Platform {

// Names as the platform compares them, the case of ASCII letters aside: FNV-1a over the folded
// letters, never 0 (0 marks a free slot of a TNameTable).
inline std::size_t FoldedNameHash(std::string_view name) noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash ^= static_cast<unsigned char>(folded);
    hash *= 1099511628211ull;
  }
  const auto result = static_cast<std::size_t>(hash);
  return result == 0 ? 1 : result;
}

// A set of items found by name, the case of ASCII letters aside: one flat array of slots, each
// an item and its name's hash, probed in turn from the hash's place. An item costs no block of
// its own and its name is not copied: `NameOf` reads the name from the item when it is looked up.
// The array doubles when three quarters are taken and is filled again from the hashes kept, so
// growing reads no names and stays linear overall. Its storage comes from the memory manager.
// Items are small values (pointers, views); the name an item is filed under is given when it is
// added and removed, so an item may change its name between the two only through Remove and Add.
template <class Item, class NameOf>
class TNameTable {
 public:
  TNameTable() = default;
  ~TNameTable() { System::FreeMem(FSlots); }
  TNameTable(const TNameTable&) = delete;
  TNameTable& operator=(const TNameTable&) = delete;

  std::size_t Count() const noexcept { return FCount; }

  // Room for one more, so that the Add that follows cannot fail (EOutOfMemory).
  void ReserveOne() {
    if ((FCount + 1) * 4 > FCapacity * 3)
      Grow(FCapacity == 0 ? 16 : FCapacity * 2);
  }

  // Room for `more` items beyond those held, in one growth, for a caller that knows how many
  // will come (a form read whole), so that the table is not filled again as it doubles;
  // EOutOfMemory leaves it as it was.
  void Reserve(std::size_t more) {
    constexpr std::size_t MostItems = static_cast<std::size_t>(-1) / 4 / sizeof(TSlot);
    if (more > MostItems - FCount)
      throw System::EOutOfMemory();
    std::size_t capacity = FCapacity == 0 ? 16 : FCapacity;
    while ((FCount + more) * 4 > capacity * 3) capacity *= 2;
    if (capacity != FCapacity)
      Grow(capacity);
  }

  // Nothing filed any more, and the storage given back.
  void Clear() noexcept {
    System::FreeMem(FSlots);
    FSlots = nullptr;
    FCapacity = 0;
    FCount = 0;
  }

  // The first item filed under `name`; null (Item{}) and false for none.
  std::pair<Item, bool> Find(std::string_view name) const noexcept {
    if (FCount == 0)
      return {Item{}, false};
    const std::size_t hash = FoldedNameHash(name);
    for (std::size_t i = hash & (FCapacity - 1);; i = (i + 1) & (FCapacity - 1)) {
      const TSlot& slot = FSlots[i];
      if (slot.Hash == 0)
        return {Item{}, false};
      if (slot.Hash == hash && SysUtils::SameText(NameOf{}(slot.Value), name))
        return {slot.Value, true};
    }
  }

  // Files `item` under `name`; after ReserveOne.
  void Add(std::string_view name, Item item) noexcept { Place(FoldedNameHash(name), item); }

  // Takes out `item`, filed under `name`; nothing when it is not there.
  void Remove(std::string_view name, Item item) noexcept {
    if (FCount == 0)
      return;
    const std::size_t mask = FCapacity - 1;
    const std::size_t hash = FoldedNameHash(name);
    std::size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
      if (FSlots[i].Hash == 0)
        return;
      if (FSlots[i].Hash == hash && FSlots[i].Value == item)
        break;
    }
    // Moves back each later slot of the run that may stand in the freed one, so that every
    // probe still meets its item before a free slot.
    for (std::size_t next = (i + 1) & mask; FSlots[next].Hash != 0; next = (next + 1) & mask) {
      const std::size_t home = FSlots[next].Hash & mask;
      const bool stays = i <= next ? (i < home && home <= next) : (i < home || home <= next);
      if (!stays) {
        FSlots[i] = FSlots[next];
        i = next;
      }
    }
    FSlots[i] = TSlot{};
    --FCount;
  }

 private:
  struct TSlot {
    std::size_t Hash = 0;
    Item Value{};
  };

  void Place(std::size_t hash, Item item) noexcept {
    std::size_t i = hash & (FCapacity - 1);
    while (FSlots[i].Hash != 0) i = (i + 1) & (FCapacity - 1);
    FSlots[i] = TSlot{hash, item};
    ++FCount;
  }

  void Grow(std::size_t capacity) {
    auto* slots = static_cast<TSlot*>(System::GetMem(capacity * sizeof(TSlot)));
    for (std::size_t i = 0; i < capacity; ++i) new (&slots[i]) TSlot();
    TSlot* old = FSlots;
    const std::size_t oldCapacity = FCapacity;
    FSlots = slots;
    FCapacity = capacity;
    FCount = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      if (old[i].Hash != 0)
        Place(old[i].Hash, old[i].Value);
    }
    System::FreeMem(old);
  }

  TSlot* FSlots = nullptr;
  std::size_t FCapacity = 0;  // a power of two
  std::size_t FCount = 0;
};

}  // namespace Platform
