/*
 * Keeps one form designer running over its session and replaces both when another form is opened.
 * Open loads the new session at once but only arms a timer; Swap runs on its tick, so the designer
 * that asked is not destroyed inside its own callback.
 */
#include "DesignerRun.hpp"

#include <exception>

namespace Designer {

namespace {

// A timer whose first tick runs a function once.
class TSoonTimer : public ExtCtrls::TTimer {
 public:
  explicit TSoonTimer(std::function<void()> due) : TTimer(nullptr), FDue(std::move(due)) {
    SetEnabled(false);
    SetInterval(1);
    SetOnTimer(Classes::TNotifyEvent(this, &TSoonTimer::Fire));
  }

 private:
  void Fire(System::TObject*) {
    // Stopped before the call, so a function that arms the timer again is not undone.
    SetEnabled(false);
    FDue();
  }

  std::function<void()> FDue;
};

}  // namespace

TDesignerRun::TDesignerRun(std::unique_ptr<TDesignSession> session, TRecentFiles* recent, int grid)
    : FRecent(recent),
      FGrid(grid),
      FSession(std::move(session)),
      FSwap(std::make_unique<TSoonTimer>([this] { Swap(); })) {
  Start();
}

TDesignerRun::~TDesignerRun() = default;

void TDesignerRun::Start() {
  FDesigner = std::make_unique<TFormDesigner>(*FSession);
  FDesigner->SetGridSize(FGrid);
  FDesigner->SetRecentFiles(FRecent);
  FDesigner->SetOnOpenForm([this](const std::string& path) { return Open(path); });
}

void TDesignerRun::Show() {
  FDesigner->Show();
}

// The form is read now, so that one that cannot be read leaves the user where they are.
std::string TDesignerRun::Open(const std::string& path) {
  try {
    // A second call before the tick replaces the waiting session; a throw leaves it waiting.
    FNext = OpenDesignSession(path);
  } catch (const std::exception& error) {
    return error.what();
  }
  FSwap->SetEnabled(true);
  return {};
}

void TDesignerRun::Swap() {
  if (!FNext)
    return;
  const std::string left = FDesigner->Finish();
  // The designer goes before the session it was built on, which the next assignment frees.
  FDesigner.reset();
  FSession = std::move(FNext);
  Start();
  FDesigner->Show();
  FDesigner->Say(left.empty() ? "opened " + FSession->Path() : left);
}

}  // namespace Designer
