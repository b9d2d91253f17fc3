#pragma once

#include <functional>
#include <string_view>

#include "LiveForm.hpp"
#include "vcl/Forms.hpp"

namespace Designer {

// The keys of a live form, as its status line shows them.
inline constexpr std::string_view LiveKeyHelp = "d date  t time  u UK date  h 24h  w save  q quit";

// What a key does to a live form: q or Esc ends the run; d, t, u and h turn a clock setting
// over through its write side; w saves. `status` hears what came of it, failures included.
void HandleLiveKey(char key, Forms::TForm& form, const TSaveForm& save,
                   const std::function<void(std::string_view)>& status);

}  // namespace Designer
