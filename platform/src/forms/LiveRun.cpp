/*
 * Ends a live run by dropping the key handler, then installing a headless backend.
 */
#include <memory>

#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"

namespace Forms {

THeadlessAgain::~THeadlessAgain() {
  Application().SetOnKey(nullptr);
  Application().SetBackend(std::make_unique<Backends::THeadlessBackend>());
}

}  // namespace Forms
