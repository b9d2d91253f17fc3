#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "vcl/Classes.hpp"
#include "vcl/System.hpp"

namespace EventLoop {

// The timers of the message loop, kept in a min-heap by due time. A timer holds a slot; a
// slot's generation changes whenever its timer is started, stopped or removed, so heap entries
// that no longer apply are skipped, and nothing is delivered to a removed timer.
class TTimerQueue {
 public:
  // A slot for a new timer (its handle is the slot's index plus one); EOutOfResources when the
  // limit is reached.
  std::uint32_t Add(Classes::TNotifyEvent onDue);
  void Remove(std::uint32_t handle) noexcept;
  // Due `interval` milliseconds after `now`, and every interval after that.
  void Start(std::uint32_t handle, unsigned interval, std::int64_t now);
  void Stop(std::uint32_t handle) noexcept;

  std::optional<std::int64_t> NextDue();
  // Delivers one tick to every timer due at `now`, each due again one interval later.
  int DeliverDue(std::int64_t now);

  std::size_t Limit() const noexcept { return FLimit; }
  void SetLimit(std::size_t limit) noexcept { FLimit = limit; }
  std::size_t Count() const noexcept { return FSlots.size() - FFreeSlots.size(); }

 private:
  struct TSlot {
    Classes::TNotifyEvent OnDue;  // none while the slot is free
    std::uint32_t Generation = 0;
    unsigned Interval = 0;
  };
  struct TEntry {
    std::int64_t Due;
    std::uint64_t Order;  // ties go in starting order
    std::uint32_t Slot;
    std::uint32_t Generation;
  };
  static bool Later(const TEntry& a, const TEntry& b) {
    return a.Due != b.Due ? a.Due > b.Due : a.Order > b.Order;
  }
  bool Live(std::uint32_t slot, std::uint32_t generation) const {
    return FSlots[slot].OnDue && FSlots[slot].Generation == generation;
  }

  System::TList<TSlot> FSlots;
  System::TList<std::uint32_t> FFreeSlots;
  System::TList<TEntry> FHeap;
  std::uint64_t FNextOrder = 0;
  std::size_t FLimit = std::numeric_limits<std::size_t>::max();
};

}  // namespace EventLoop
