#pragma once
#if !defined(VCL30_LAYER_LOOP)
#error "vcl/EventLoop.hpp is of the platform's loop layer, which this code does not link"
#endif

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vcl/Classes.hpp"

// The message loop's machinery, below every control: its timers, the paints asked of it, and
// the keys and mouse events that a backend reports. One thread, one loop; nothing here draws or
// knows what a control is. The application above drives it (Forms::TApplication), and controls
// and timers register with it.
namespace EventLoop {

// --- Timers ---------------------------------------------------------------------------------

// A timer of the loop; 0 is none.
using TTimerHandle = std::uint32_t;

// A new timer that calls `onDue` with its own object as the sender each time it falls due; it
// is stopped until started. EOutOfResources when the loop has no timer left to give.
TTimerHandle AddTimer(Classes::TNotifyEvent onDue);
// The timer is gone: nothing is delivered to it any more. 0 is ignored.
void RemoveTimer(TTimerHandle timer) noexcept;
// Due `intervalMs` milliseconds from now on the clock's monotonic count, and every interval
// after that; a timer that was running starts its period afresh.
void StartTimer(TTimerHandle timer, unsigned intervalMs);
void StopTimer(TTimerHandle timer) noexcept;

// When the next running timer falls due (monotonic milliseconds); nothing when none runs.
std::optional<std::int64_t> NextTimerDue();
// Delivers one tick to every timer due now, each due again one interval after this delivery.
// Returns the number of ticks delivered.
int DeliverDueTimers();

// The most timers that may exist at once, as a system may limit what one program holds; no
// limit unless a program sets one. Adding a timer beyond it raises EOutOfResources.
std::size_t TimerLimit() noexcept;
void SetTimerLimit(std::size_t limit) noexcept;
std::size_t TimerCount() noexcept;

// Sleeps until `deadline` on the system's monotonic clock, or for ever when there is none: the
// wait of a program that has no input to listen to.
void SleepUntil(std::optional<std::int64_t> deadline);

// --- Paints ---------------------------------------------------------------------------------

// What the loop paints: an object that says whether it is shown and paints itself when its turn
// comes (in the layer above, a control). It keeps its own place among the paints asked of the
// loop, so that asking for a paint never allocates, and is withdrawn when it goes.
class TPaintRequest {
 public:
  TPaintRequest() noexcept = default;
  TPaintRequest(const TPaintRequest&) = delete;
  TPaintRequest& operator=(const TPaintRequest&) = delete;

  // Only a target that is shown is painted; the others wait until they are.
  virtual bool Showing() const = 0;
  virtual void Paint() = 0;
  // The target is going away: whatever was kept for it elsewhere is dropped.
  virtual void Forgotten() noexcept = 0;

 protected:
  ~TPaintRequest();

 private:
  friend class TPaintQueue;
  TPaintRequest* FPrev = nullptr;
  TPaintRequest* FNext = nullptr;
  std::uint8_t FList = 0;  // which of the loop's lists holds the request; 0: none
};

// Marks the target for a paint and returns at once; marking it again changes nothing.
void RequestPaint(TPaintRequest& request) noexcept;
bool PaintRequested(const TPaintRequest& request) noexcept;
// The target is going away: its request is withdrawn and told that it is forgotten.
void Forget(TPaintRequest& request) noexcept;
// Paints the target now, if a paint was asked for it and it is showing.
void PaintNow(TPaintRequest& request);
// One round of paints: every target asked for before the round and showing is painted once,
// in the order asked. Targets asked for during the round wait for the next one; targets not
// showing stay marked until they are. A paint that fails leaves its own target and the rest of
// the round marked, and the failure goes on. Returns the number of targets painted.
int ServePaints();
// Whether a paint is waiting for a target that is showing.
bool AnyShowingPaint();

// --- Input ------------------------------------------------------------------------------------

// A key that types no character, by the code Windows gives it, so that the window backend passes
// its codes on as they come. Keys that type a character (Tab, Enter, Esc, Backspace and Ctrl with
// a letter included) come as that character instead; a letter with Alt held comes as the key of
// its capital ('A' to 'Z', as Windows codes them), for a menu's access key.
enum TKey : std::uint16_t {
  vkNone = 0,       // a key that a handler has taken
  vkTab = 0x09,     // only as Shift-Tab, which types nothing
  vkReturn = 0x0D,  // only with Shift held (a list's Shift+Enter): Enter alone types '\r'
  vkPageUp = 0x21,
  vkPageDown = 0x22,
  vkEnd = 0x23,
  vkHome = 0x24,
  vkLeft = 0x25,
  vkUp = 0x26,
  vkRight = 0x27,
  vkDown = 0x28,
  vkInsert = 0x2D,
  vkDelete = 0x2E,
  vkF1 = 0x70,
  vkF10 = 0x79,  // the key that opens a window's menu bar
};

// The keys held down with a key or a mouse action, as bits.
enum TShiftFlag : std::uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = std::uint8_t;

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };
enum class TMouseAction : std::uint8_t { Down, Move, Up, WheelUp, WheelDown };

// What the mouse did, at a point of the client area of the window it did it on, in that
// window's pixels. A move while a button is held is a drag.
struct TMouseEvent {
  TMouseAction Action = TMouseAction::Move;
  TMouseButton Button = TMouseButton::mbLeft;
  TShiftState Shift = 0;
  int X = 0;
  int Y = 0;
};

}  // namespace EventLoop
