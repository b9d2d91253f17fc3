#include "core/Clock.hpp"

namespace Platform {

namespace {

TClockSource* installed = nullptr;

}  // namespace

TClockSource& Clock() {
  return installed != nullptr ? *installed : SystemClock();
}

void SetClock(TClockSource* source) {
  installed = source;
}

}  // namespace Platform
