#include "PendingSave.hpp"

#include <exception>
#include <utility>

#include "vcl/Streaming.hpp"

namespace Designer {

TPendingSave::TPendingSave(TSave save, TReport report, std::string cancelHint)
    : FSave(std::move(save)), FReport(std::move(report)), FCancelHint(std::move(cancelHint)) {}

TPendingSave::~TPendingSave() = default;

bool TPendingSave::Waiting() const {
  return FTimer != nullptr && FTimer->Enabled();
}

void TPendingSave::Start() {
  if (Waiting())
    return;
  Attempt();
}

void TPendingSave::Cancel() {
  if (!Waiting())
    return;
  FTimer->SetEnabled(false);
  FReport("save cancelled; nothing was saved");
}

void TPendingSave::Attempt() {
  try {
    std::string done = FSave();
    if (FTimer)
      FTimer->SetEnabled(false);
    FReport(std::move(done));
  } catch (const Streaming::EFileBusy&) {
    if (!Waiting()) {
      // The timer is made only for a wait, so a program that never meets one takes none.
      if (FTimer == nullptr) {
        FTimer = std::make_unique<ExtCtrls::TTimer>(nullptr);
        FTimer->SetEnabled(false);
        FTimer->SetInterval(RetryMs);
        FTimer->SetOnTimer(Classes::TNotifyEvent(this, &TPendingSave::Retry));
      }
      FTimer->SetEnabled(true);
      FReport("waiting for another program's save (" + FCancelHint + ")");
    }
  } catch (const std::exception& error) {
    if (FTimer)
      FTimer->SetEnabled(false);
    FReport(error.what());
  }
}

void TPendingSave::Retry(System::TObject*) {
  Attempt();
}

}  // namespace Designer
