#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>

#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace Platform {

// Names as the platform compares them, the case of ASCII letters aside: FNV-1a over the folded
// letters, its bits then mixed so that the high ones (which choose a slot of a TNameTable) hang
// on every letter, down to 32 bits; never 0 (0 marks a free slot).
inline std::uint32_t FoldedNameHash(std::string_view name) noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : name) {
    const char folded = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash ^= static_cast<unsigned char>(folded);
    hash *= 1099511628211ull;
  }
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdull;
  hash ^= hash >> 33;
  const auto result = static_cast<std::uint32_t>(hash >> 32);
  return result == 0 ? 1 : result;
}

// A set of names found the case of ASCII letters aside, each standing for an item of a list its
// holder keeps, given by the item's place in that list. One flat array of slots, each the name's
// 32-bit hash and the item's 32-bit place (8 bytes: a look-up in a form of many labels touches
// half the memory a pointer and a full-width hash would), probed in turn from the slot the hash
// chooses. No name is copied: the holder says what name stands at a place when one is looked up,
// and a hash met twice is told apart by that name. The array doubles when three quarters are
// taken and is filled again from the hashes kept, so growing reads no names and stays linear
// overall; its size is not rounded to a power of two, so that it grows as the names do. Its
// storage comes from the memory manager. The name an item is filed under is given when it is
// added and removed, so an item may change its name between the two only through Remove and Add.
class TNameTable {
 private:
  struct TSlot {
    std::uint32_t Hash = 0;
    std::uint32_t Place = 0;
  };
  // A slot is chosen by the 32-bit hash scaled to the array, so the array is at most 2^32 slots.
  static constexpr std::uint64_t MostSlots =
      std::min<std::uint64_t>(std::uint64_t{1} << 32, SIZE_MAX / sizeof(TSlot));

 public:
  // The most items a table holds, and one past the highest place it can file: three quarters of
  // the most slots, so below 2^32.
  static constexpr std::size_t MostItems = static_cast<std::size_t>(MostSlots / 4 * 3);

  TNameTable() = default;
  ~TNameTable() { System::FreeMem(FSlots); }
  TNameTable(const TNameTable&) = delete;
  TNameTable& operator=(const TNameTable&) = delete;

  std::size_t Count() const noexcept { return FCount; }

  // Room for one more, so that the Add that follows cannot fail (EOutOfMemory).
  void ReserveOne() { Reserve(1); }

  // Room for `more` items beyond those held, in one growth, for a caller that knows how many
  // will come (a form read whole), so that the table is not filled again as it doubles;
  // EOutOfMemory leaves it as it was, and so does a count past MostItems.
  void Reserve(std::size_t more) {
    if (more > MostItems - FCount)
      throw System::EOutOfMemory();
    const std::uint64_t wanted = FCount + more;
    if (wanted * 4 <= std::uint64_t{FCapacity} * 3)
      return;
    // Doubling when one more is wanted keeps adding one by one linear; a reservation of many
    // takes what they need.
    std::uint64_t capacity = std::max<std::uint64_t>(16, std::uint64_t{FCapacity} * 2);
    capacity = std::max(capacity, (wanted * 4 + 2) / 3);
    Grow(static_cast<std::size_t>(std::min(capacity, MostSlots)));
  }

  // Nothing filed any more, and the storage given back.
  void Clear() noexcept {
    System::FreeMem(FSlots);
    FSlots = nullptr;
    FCapacity = 0;
    FCount = 0;
  }

  // The place of the first item filed under `name`, as `nameAt(place)` names the items; none
  // when no item is.
  template <class NameAt>
  std::optional<std::size_t> Find(std::string_view name, const NameAt& nameAt) const {
    if (FCount == 0)
      return std::nullopt;
    const std::uint32_t hash = FoldedNameHash(name);
    for (std::size_t i = Home(hash);; i = Next(i)) {
      const TSlot& slot = FSlots[i];
      if (slot.Hash == 0)
        return std::nullopt;
      if (slot.Hash == hash && SysUtils::SameText(nameAt(std::size_t{slot.Place}), name))
        return std::size_t{slot.Place};
    }
  }

  // Brings the slot where a look-up of `name` starts into the processor's cache, for a caller
  // with other work to do before it looks: a table larger than the cache waits for memory.
  void Prefetch(std::string_view name) const noexcept {
    if (FCapacity == 0)
      return;
    const TSlot& slot = FSlots[Home(FoldedNameHash(name))];
#if defined(__x86_64__)
    // The instruction itself: GCC 12 drops __builtin_prefetch here as a call with no effect.
    __asm__ volatile("prefetcht0 %0" : : "m"(slot));
#else
    __builtin_prefetch(&slot);
#endif
  }

  // Files the item at `place` (below MostItems) under `name`; after ReserveOne.
  void Add(std::string_view name, std::size_t place) noexcept {
    Put(TSlot{FoldedNameHash(name), static_cast<std::uint32_t>(place)});
  }

  // Takes out the item at `place`, filed under `name`; nothing when it is not there.
  void Remove(std::string_view name, std::size_t place) noexcept {
    if (FCount == 0)
      return;
    const std::uint32_t hash = FoldedNameHash(name);
    std::size_t i = Home(hash);
    for (;; i = Next(i)) {
      if (FSlots[i].Hash == 0)
        return;
      if (FSlots[i].Hash == hash && FSlots[i].Place == place)
        break;
    }
    // Moves back each later slot of the run that may stand in the freed one, so that every
    // probe still meets its item before a free slot.
    for (std::size_t next = Next(i); FSlots[next].Hash != 0; next = Next(next)) {
      const std::size_t home = Home(FSlots[next].Hash);
      const bool stays = i <= next ? (i < home && home <= next) : (i < home || home <= next);
      if (!stays) {
        FSlots[i] = FSlots[next];
        i = next;
      }
    }
    FSlots[i] = TSlot{};
    --FCount;
  }

  // The holder's list has moved its items: each filed place becomes `newPlace(place)`.
  template <class NewPlace>
  void Renumber(const NewPlace& newPlace) noexcept {
    for (std::size_t i = 0; i < FCapacity; ++i) {
      if (FSlots[i].Hash != 0)
        FSlots[i].Place = static_cast<std::uint32_t>(newPlace(std::size_t{FSlots[i].Place}));
    }
  }

 private:
  // The hash scaled to the array: its high bits choose the slot, whatever the array's size.
  std::size_t Home(std::uint32_t hash) const noexcept {
    return static_cast<std::size_t>((std::uint64_t{hash} * FCapacity) >> 32);
  }
  std::size_t Next(std::size_t i) const noexcept {
    return i + 1 == FCapacity ? 0 : i + 1;
  }

  void Put(TSlot slot) noexcept {
    std::size_t i = Home(slot.Hash);
    while (FSlots[i].Hash != 0) i = Next(i);
    FSlots[i] = slot;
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
        Put(old[i]);
    }
    System::FreeMem(old);
  }

  TSlot* FSlots = nullptr;
  std::size_t FCapacity = 0;  // at most MostSlots
  std::size_t FCount = 0;
};

}  // namespace Platform
