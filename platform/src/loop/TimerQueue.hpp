#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "vcl/Classes.hpp"
#include "vcl/System.hpp"

namespace EventLoop {

// The timers of the message loop, the running ones in a min-heap by due time. A timer holds a
// slot, which knows where its entry stands in the heap: a restart moves that entry, a stop or a
// removal takes it out, so the heap holds one entry for each running timer however often they
// change. A slot's generation changes whenever its timer is started, stopped or removed, so a
// tick of a round is not delivered to a timer that a handler changed meanwhile.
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
  // The entries of the queue's heap, for tests of what it keeps.
  std::size_t Queued() const noexcept { return FHeap.size(); }

 private:
  static constexpr std::uint32_t NotQueued = std::numeric_limits<std::uint32_t>::max();
  struct TSlot {
    Classes::TNotifyEvent OnDue;  // none while the slot is free
    std::uint32_t Generation = 0;
    unsigned Interval = 0;
    std::uint32_t HeapIndex = NotQueued;  // where its entry stands while the timer runs
  };
  struct TEntry {
    std::int64_t Due;
    std::uint64_t Order;  // ties go in starting order
    std::uint32_t Slot;
  };
  struct TReady {
    std::uint32_t Slot;
    std::uint32_t Generation;
  };
  static bool Later(const TEntry& a, const TEntry& b) {
    return a.Due != b.Due ? a.Due > b.Due : a.Order > b.Order;
  }
  bool Live(std::uint32_t slot, std::uint32_t generation) const {
    return FSlots[slot].OnDue && FSlots[slot].Generation == generation;
  }
  bool DueAt(std::size_t at, std::int64_t now) const {
    return at < FHeap.size() && FHeap[at].Due <= now;
  }
  // A round in which more than one timer is due.
  int DeliverSeveral(std::int64_t now);
  // The heap's own moves, each keeping its slots' HeapIndex.
  void Place(std::size_t at, const TEntry& entry) noexcept;
  void SiftUp(std::size_t at) noexcept;
  void SiftDown(std::size_t at) noexcept;
  void Dequeue(std::uint32_t slot) noexcept;

  // What a tick reads and writes comes first, so that it shares the first line of the queue.
  System::TList<TSlot> FSlots;
  System::TList<TEntry> FHeap;
  std::uint64_t FNextOrder = 0;
  System::TList<std::uint32_t> FFreeSlots;
  // The timers due in a round where several are; kept between rounds, so that a round
  // allocates nothing.
  System::TList<TReady> FReady;
  std::size_t FLimit = std::numeric_limits<std::size_t>::max();
};

}  // namespace EventLoop
