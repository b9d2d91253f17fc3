#include "LiveForm.hpp"

#include "LiveKeys.hpp"
#include "vcl/Backends.hpp"

namespace Designer {

int RunWithClockKeys(Forms::TForm& form, TSaveForm save, int inputFd, int outputFd) {
  return Forms::RunLive(
      form, LiveKeyHelp,
      [&](char key, const Forms::TLiveStatus& status) { HandleLiveKey(key, form, save, status); },
      inputFd, outputFd);
}

}  // namespace Designer
