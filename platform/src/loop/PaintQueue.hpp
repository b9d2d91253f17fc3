#pragma once

#include "vcl/EventLoop.hpp"

namespace EventLoop {

// The paints asked of the loop, in the order they were asked, linked through the requests
// themselves. A round of paints takes the whole waiting list; requests made meanwhile start a
// new one.
class TPaintQueue {
 public:
  void Request(TPaintRequest& request) noexcept;
  bool Requested(const TPaintRequest& request) const noexcept { return request.FList != 0; }
  void Withdraw(TPaintRequest& request) noexcept;

  void Forget(TPaintRequest& request) noexcept;
  void PaintNow(TPaintRequest& request);
  int ServeRound();
  bool AnyShowing();

 private:
  struct TList {
    TPaintRequest* Head = nullptr;
    TPaintRequest* Tail = nullptr;
  };
  static constexpr std::uint8_t WaitingList = 1;
  static constexpr std::uint8_t RoundList = 2;
  TList& ListOf(std::uint8_t which) { return which == RoundList ? FRound : FWaiting; }
  void Append(std::uint8_t which, TPaintRequest& request) noexcept;

  TList FWaiting;
  TList FRound;
};

}  // namespace EventLoop
