/*
 * Keeps paint requests in two doubly linked lists threaded through the requests, where FList names
 * the list that holds a request and 0 means neither. ServeRound moves the waiting list into the
 * round and works from its head until it is empty. A request leaves its list before it paints, so
 * one made during a paint waits for a later round.
 */
#include "loop/PaintQueue.hpp"

namespace EventLoop {

void TPaintQueue::Append(std::uint8_t which, TPaintRequest& request) noexcept {
  TList& list = ListOf(which);
  request.FList = which;
  request.FPrev = list.Tail;
  request.FNext = nullptr;
  (list.Tail ? list.Tail->FNext : list.Head) = &request;
  list.Tail = &request;
}

void TPaintQueue::Withdraw(TPaintRequest& request) noexcept {
  if (request.FList == 0)
    return;
  TList& list = ListOf(request.FList);
  (request.FPrev ? request.FPrev->FNext : list.Head) = request.FNext;
  (request.FNext ? request.FNext->FPrev : list.Tail) = request.FPrev;
  request.FPrev = request.FNext = nullptr;
  request.FList = 0;
}

void TPaintQueue::Request(TPaintRequest& request) noexcept {
  if (request.FList == 0)
    Append(WaitingList, request);
}

void TPaintQueue::Forget(TPaintRequest& request) noexcept {
  Withdraw(request);
  request.Forgotten();
}

void TPaintQueue::PaintNow(TPaintRequest& request) {
  if (request.FList == 0 || !request.Showing())
    return;
  // Taken out first, so that a Request made inside Paint queues it again instead of finding it
  // still marked.
  Withdraw(request);
  try {
    request.Paint();
  } catch (...) {
    // What was drawn is incomplete: the target stays marked, and a later round paints it.
    if (request.FList == 0)
      Append(WaitingList, request);
    throw;
  }
}

int TPaintQueue::ServeRound() {
  FRound = FWaiting;
  FWaiting = {};
  // Withdraw picks the head and tail to mend by FList, so the requests must name the round before
  // one is taken out.
  for (TPaintRequest* r = FRound.Head; r; r = r->FNext) r->FList = RoundList;
  int painted = 0;
  try {
    while (TPaintRequest* request = FRound.Head) {
      if (request->Showing()) {
        PaintNow(*request);
        ++painted;
      } else {
        Withdraw(*request);
        // Goes to the waiting list, as putting it back in the round would keep this loop from
        // ending.
        Append(WaitingList, *request);
      }
    }
  } catch (...) {
    // A paint failed: the targets of the round not yet reached stay marked for a later one.
    while (TPaintRequest* request = FRound.Head) {
      Withdraw(*request);
      Append(WaitingList, *request);
    }
    throw;
  }
  return painted;
}

bool TPaintQueue::AnyShowing() {
  for (TPaintRequest* r = FWaiting.Head; r; r = r->FNext) {
    if (r->Showing())
      return true;
  }
  return false;
}

}  // namespace EventLoop
