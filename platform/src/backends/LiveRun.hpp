#pragma once

#include <memory>

#include "vcl/Backends.hpp"

namespace Backends {

// Puts the application back on the headless screen however a live run ends, so that a terminal
// or a window is given back and no key handler outlives the run.
struct THeadlessAgain {
  THeadlessAgain() = default;
  THeadlessAgain(const THeadlessAgain&) = delete;
  THeadlessAgain& operator=(const THeadlessAgain&) = delete;
  ~THeadlessAgain() {
    Forms::Application().SetOnKey(nullptr);
    Forms::Application().SetBackend(std::make_unique<THeadlessBackend>());
  }
};

}  // namespace Backends
