#include "LiveForm.hpp"

#include "LiveKeys.hpp"
#include "PendingSave.hpp"
#include "vcl/Backends.hpp"

namespace Designer {

int RunWithClockKeys(Forms::TForm& form, TSaveForm save, int inputFd, int outputFd) {
  // w never waits in the form's lock: while another program saves, the clock goes on and the
  // save is tried again; q quits, and drops it.
  Forms::TLiveStatus shown;
  TPendingSave saving(
      save, [&](std::string message) { shown ? shown(message) : void(); }, "q quits without it");
  return Forms::RunLive(
      form, LiveKeyHelp,
      [&](char key, const Forms::TLiveStatus& status) {
        shown = status;
        if (key == 'w' && save) {
          saving.Start();
          return;
        }
        HandleLiveKey(key, form, save, status);
      },
      inputFd, outputFd);
}

}  // namespace Designer
