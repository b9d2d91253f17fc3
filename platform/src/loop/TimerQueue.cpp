#include "loop/TimerQueue.hpp"

#include <algorithm>

#include "vcl/ExtCtrls.hpp"
#include "vcl/System.hpp"

namespace Platform {

namespace {

// Makes room for `needed` elements ahead of the additions that must not fail. The room at
// least doubles when it grows, so that many timers armed or due at once cost linear time.
template <class List>
void ReserveFor(List& list, std::size_t needed) {
  if (list.capacity() < needed)
    list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

std::uint32_t TTimerQueue::Allocate(ExtCtrls::TTimer& timer) {
  if (failNext_) {
    failNext_ = false;
    throw System::EOutOfResources("Not enough timers available");
  }
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // Room for the slot's return to the free list now, so that releasing never allocates.
    ReserveFor(freeSlots_, slots_.size() + 1);
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[index].timer = &timer;
  return index + 1;
}

void TTimerQueue::Release(std::uint32_t slot) noexcept {
  if (slot == 0)
    return;
  Slot& s = slots_[slot - 1];
  s.timer = nullptr;
  ++s.generation;
  freeSlots_.push_back(slot - 1);
}

void TTimerQueue::Arm(std::uint32_t slot, unsigned interval, std::int64_t now) {
  ReserveFor(heap_, heap_.size() + 1);  // so that nothing below can fail half-way
  Slot& s = slots_[slot - 1];
  ++s.generation;
  s.interval = interval;
  heap_.push_back({now + interval, nextOrder_++, slot - 1, s.generation});
  std::push_heap(heap_.begin(), heap_.end(), Later);
}

void TTimerQueue::Disarm(std::uint32_t slot) noexcept {
  ++slots_[slot - 1].generation;
}

std::optional<std::int64_t> TTimerQueue::NextDue() {
  while (!heap_.empty() && !Live(heap_.front())) {
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    heap_.pop_back();
  }
  if (heap_.empty())
    return std::nullopt;
  return heap_.front().due;
}

// Like the system's timer messages, a timer that fell behind gets one tick, not one per missed
// interval, and its next tick comes one interval after this one. Every due timer is re-armed
// before any handler runs, so a handler that fails costs no other timer its next tick.
int TTimerQueue::DeliverDue(std::int64_t now) {
  struct Ready {
    std::uint32_t slot;
    std::uint32_t generation;
  };
  System::TList<Ready> ready;
  while (NextDue() && heap_.front().due <= now) {
    ReserveFor(ready, ready.size() + 1);  // once the entry is off the heap, nothing may fail
    std::pop_heap(heap_.begin(), heap_.end(), Later);
    const Entry e = heap_.back();
    heap_.pop_back();
    Arm(e.slot + 1, slots_[e.slot].interval, now);
    ready.push_back({e.slot, slots_[e.slot].generation});
  }
  int delivered = 0;
  for (const Ready& r : ready) {
    const Slot& s = slots_[r.slot];
    if (s.timer == nullptr || s.generation != r.generation)
      continue;  // changed by a handler
    ++delivered;
    s.timer->Timer();
  }
  return delivered;
}

}  // namespace Platform
