#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "vcl/System.hpp"

namespace ExtCtrls {
class TTimer;
}

namespace Platform {

// The timers of the message loop, kept in a min-heap by due time. A timer holds a slot; a
// slot's generation changes whenever its timer is re-armed, disarmed or freed, so heap entries
// that no longer apply are skipped, and nothing is delivered to a freed timer.
class TTimerQueue {
 public:
  // A slot for a new timer; EOutOfResources when the platform has none to give.
  std::uint32_t Allocate(ExtCtrls::TTimer& timer);
  void Release(std::uint32_t slot) noexcept;
  // Due `interval` milliseconds from now, and every interval after that.
  void Arm(std::uint32_t slot, unsigned interval, std::int64_t now);
  void Disarm(std::uint32_t slot) noexcept;

  std::optional<std::int64_t> NextDue();
  // Delivers one tick to every timer due at `now`, each re-armed one interval later.
  int DeliverDue(std::int64_t now);

  void FailNextAllocation() { failNext_ = true; }

 private:
  struct Slot {
    ExtCtrls::TTimer* timer = nullptr;
    std::uint32_t generation = 0;
    unsigned interval = 0;
  };
  struct Entry {
    std::int64_t due;
    std::uint64_t order;  // ties go in arming order
    std::uint32_t slot;
    std::uint32_t generation;
  };
  static bool Later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
  bool Live(const Entry& e) const {
    return slots_[e.slot].timer != nullptr && slots_[e.slot].generation == e.generation;
  }

  System::TList<Slot> slots_;
  System::TList<std::uint32_t> freeSlots_;
  System::TList<Entry> heap_;
  std::uint64_t nextOrder_ = 0;
  bool failNext_ = false;
};

}  // namespace Platform
