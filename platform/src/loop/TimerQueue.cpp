#include "loop/TimerQueue.hpp"

#include <algorithm>

namespace EventLoop {

namespace {

// Makes room for `needed` elements ahead of the additions that must not fail. The room at
// least doubles when it grows, so that many timers started or due at once cost linear time.
template <class List>
void ReserveFor(List& list, std::size_t needed) {
  if (list.capacity() < needed)
    list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

std::uint32_t TTimerQueue::Add(Classes::TNotifyEvent onDue) {
  if (Count() >= FLimit)
    throw System::EOutOfResources("Not enough timers available");
  std::uint32_t index;
  if (!FFreeSlots.empty()) {
    index = FFreeSlots.back();
    FFreeSlots.pop_back();
  } else {
    // Room for the slot's return to the free list now, so that removing never allocates.
    ReserveFor(FFreeSlots, FSlots.size() + 1);
    index = static_cast<std::uint32_t>(FSlots.size());
    FSlots.emplace_back();
  }
  FSlots[index].OnDue = onDue;
  return index + 1;
}

void TTimerQueue::Remove(std::uint32_t handle) noexcept {
  if (handle == 0)
    return;
  TSlot& slot = FSlots[handle - 1];
  slot.OnDue = {};
  ++slot.Generation;
  FFreeSlots.push_back(handle - 1);
}

void TTimerQueue::Start(std::uint32_t handle, unsigned interval, std::int64_t now) {
  ReserveFor(FHeap, FHeap.size() + 1);  // so that nothing below can fail half-way
  TSlot& slot = FSlots[handle - 1];
  ++slot.Generation;
  slot.Interval = interval;
  FHeap.push_back({now + interval, FNextOrder++, handle - 1, slot.Generation});
  std::push_heap(FHeap.begin(), FHeap.end(), Later);
}

void TTimerQueue::Stop(std::uint32_t handle) noexcept {
  ++FSlots[handle - 1].Generation;
}

std::optional<std::int64_t> TTimerQueue::NextDue() {
  while (!FHeap.empty() && !Live(FHeap.front().Slot, FHeap.front().Generation)) {
    std::pop_heap(FHeap.begin(), FHeap.end(), Later);
    FHeap.pop_back();
  }
  if (FHeap.empty())
    return std::nullopt;
  return FHeap.front().Due;
}

// Like the system's timer messages, a timer that fell behind gets one tick, not one per missed
// interval, and its next tick comes one interval after this delivery. Every due timer is due
// again before any handler runs, so a handler that fails costs no other timer its next tick; a
// handler that stops or removes another timer due in the same round keeps that tick from it.
int TTimerQueue::DeliverDue(std::int64_t now) {
  struct TReady {
    std::uint32_t Slot;
    std::uint32_t Generation;
  };
  System::TList<TReady> ready;
  while (NextDue() && FHeap.front().Due <= now) {
    ReserveFor(ready, ready.size() + 1);  // once the entry is off the heap, nothing may fail
    std::pop_heap(FHeap.begin(), FHeap.end(), Later);
    const TEntry entry = FHeap.back();
    FHeap.pop_back();
    Start(entry.Slot + 1, FSlots[entry.Slot].Interval, now);
    ready.push_back({entry.Slot, FSlots[entry.Slot].Generation});
  }
  int delivered = 0;
  for (const TReady& r : ready) {
    if (!Live(r.Slot, r.Generation))
      continue;  // changed by a handler
    ++delivered;
    const Classes::TNotifyEvent onDue = FSlots[r.Slot].OnDue;
    onDue(onDue.Data);
  }
  return delivered;
}

}  // namespace EventLoop
