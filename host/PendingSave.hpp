#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vcl/ExtCtrls.hpp"

namespace Designer {

// A save of a program that keeps a screen going (the designer, a live run). It never waits in
// the form's lock: while another program's save holds it the save says so and is tried again
// from the message loop, until it goes through, fails otherwise, or the user cancels it.
class TPendingSave : public System::TObject {
 public:
  // Saves and says what came of it ("saved clock.dfm"); Streaming::EFileBusy while the lock is
  // held by another program, any other exception for a save that failed.
  using TSave = std::function<std::string()>;
  // Hears each step: the wait, the save, its failure, the cancel.
  using TReport = std::function<void(std::string)>;

  // `cancelHint` says how the user ends the wait ("Esc cancels"), as the waiting message shows it.
  TPendingSave(TSave save, TReport report, std::string cancelHint);
  ~TPendingSave() override;
  TPendingSave(const TPendingSave&) = delete;
  TPendingSave& operator=(const TPendingSave&) = delete;

  // Tries the save now; a save asked for while one waits goes on waiting.
  void Start();
  bool Waiting() const;
  // Stops the wait; says so. Nothing was saved.
  void Cancel();

  // How often a waiting save is tried again.
  static constexpr unsigned RetryMs = 100;

 private:
  void Attempt();
  void Retry(System::TObject* Sender);

  TSave FSave;
  TReport FReport;
  std::string FCancelHint;
  std::unique_ptr<ExtCtrls::TTimer> FTimer;
};

}  // namespace Designer
