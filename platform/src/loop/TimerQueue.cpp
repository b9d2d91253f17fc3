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
    // Room for the slot's return to the free list, its entry in the heap and its tick in a
    // round now, so that neither removing, starting nor delivering allocates.
    ReserveFor(FFreeSlots, FSlots.size() + 1);
    ReserveFor(FHeap, FSlots.size() + 1);
    ReserveFor(FReady, FSlots.size() + 1);
    index = static_cast<std::uint32_t>(FSlots.size());
    FSlots.emplace_back();
  }
  FSlots[index].OnDue = onDue;
  return index + 1;
}

void TTimerQueue::Remove(std::uint32_t handle) noexcept {
  if (handle == 0)
    return;
  Dequeue(handle - 1);
  TSlot& slot = FSlots[handle - 1];
  slot.OnDue = {};
  ++slot.Generation;
  FFreeSlots.push_back(handle - 1);
}

void TTimerQueue::Start(std::uint32_t handle, unsigned interval, std::int64_t now) {
  const std::uint32_t index = handle - 1;
  TSlot& slot = FSlots[index];
  ++slot.Generation;
  slot.Interval = interval;
  const TEntry entry{now + interval, FNextOrder++, index};
  if (slot.HeapIndex == NotQueued) {
    FHeap.push_back(entry);  // within the room Add made
    SiftUp(FHeap.size() - 1);
  } else {
    // The timer's one entry moves to its new place, earlier or later.
    const std::size_t at = slot.HeapIndex;
    Place(at, entry);
    SiftUp(at);
    SiftDown(FSlots[index].HeapIndex);
  }
}

void TTimerQueue::Stop(std::uint32_t handle) noexcept {
  Dequeue(handle - 1);
  ++FSlots[handle - 1].Generation;
}

std::optional<std::int64_t> TTimerQueue::NextDue() {
  if (FHeap.empty())
    return std::nullopt;
  return FHeap.front().Due;
}

[[gnu::hot]] void TTimerQueue::Place(std::size_t at, const TEntry& entry) noexcept {
  FHeap[at] = entry;
  FSlots[entry.Slot].HeapIndex = static_cast<std::uint32_t>(at);
}

void TTimerQueue::SiftUp(std::size_t at) noexcept {
  const TEntry entry = FHeap[at];
  while (at > 0) {
    const std::size_t parent = (at - 1) / 2;
    if (!Later(FHeap[parent], entry))
      break;
    Place(at, FHeap[parent]);
    at = parent;
  }
  Place(at, entry);
}

[[gnu::hot]] void TTimerQueue::SiftDown(std::size_t at) noexcept {
  const TEntry entry = FHeap[at];
  const std::size_t size = FHeap.size();
  while (true) {
    std::size_t child = 2 * at + 1;
    if (child >= size)
      break;
    if (child + 1 < size && Later(FHeap[child], FHeap[child + 1]))
      ++child;
    if (!Later(entry, FHeap[child]))
      break;
    Place(at, FHeap[child]);
    at = child;
  }
  Place(at, entry);
}

void TTimerQueue::Dequeue(std::uint32_t slot) noexcept {
  const std::size_t at = FSlots[slot].HeapIndex;
  if (at == NotQueued)
    return;
  FSlots[slot].HeapIndex = NotQueued;
  const TEntry last = FHeap.back();
  FHeap.pop_back();
  if (at == FHeap.size())
    return;  // it was the last entry
  Place(at, last);
  SiftUp(at);
  SiftDown(FSlots[last.Slot].HeapIndex);
}

// Like the system's timer messages, a timer that fell behind gets one tick, not one per missed
// interval, and its next tick comes one interval after this delivery. Every due timer is due
// again before any handler runs, so a handler that fails costs no other timer its next tick; a
// handler that stops or removes another timer due in the same round keeps that tick from it.
//
// A live tick finds one timer due: the first entry of the heap, and neither entry below it. That
// timer is due again and told at once, without the round's list; its entry moves down the heap
// from the top, as a restart of it would move it.
[[gnu::hot]] int TTimerQueue::DeliverDue(std::int64_t now) {
  if (!DueAt(0, now))
    return 0;
  if (DueAt(1, now) || DueAt(2, now))
    return DeliverSeveral(now);
  const std::uint32_t index = FHeap.front().Slot;
  TSlot& slot = FSlots[index];
  ++slot.Generation;
  FHeap.front() = TEntry{now + slot.Interval, FNextOrder++, index};
  SiftDown(0);
  const Classes::TNotifyEvent onDue = slot.OnDue;
  if (!onDue)
    return 0;  // a timer added with no one to tell
  onDue(onDue.Data);
  return 1;
}

[[gnu::cold]] int TTimerQueue::DeliverSeveral(std::int64_t now) {
  // The round takes the kept list; a handler that delivers a round of its own meanwhile finds
  // none and makes one of its own, and the larger of the two is kept for the next round.
  System::TList<TReady> ready;
  ready.swap(FReady);
  ready.clear();
  struct TGiveBack {
    System::TList<TReady>& Ready;
    System::TList<TReady>& Kept;
    ~TGiveBack() {
      if (Ready.capacity() > Kept.capacity())
        Ready.swap(Kept);
    }
  } giveBack{ready, FReady};
  while (DueAt(0, now)) {
    const std::uint32_t slot = FHeap.front().Slot;
    ReserveFor(ready, ready.size() + 1);  // nothing may fail once the timer is due again
    Start(slot + 1, FSlots[slot].Interval, now);
    ready.push_back({slot, FSlots[slot].Generation});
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
