#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Pipe.hpp"
#include "designer/DesignSession.hpp"
#include "designer/FormDesigner.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Testing.hpp"

// A designed form of `labels` labels in rows, below the place where the clock that the keys
// move goes.
std::unique_ptr<Forms::TForm> LabelForm(int labels);

// The designer on a terminal whose input and output are pipes, editing a form of `labels`
// labels saved to `path`: a clock placed at the form's corner and chosen, and the designed form
// given the keys (Shift-Tab three times). Send writes an arrow that moves the clock, right and
// left in turn; Take is the turn that takes it, the terminal's wait and the loop's messages:
// what a key costs. The packages are the caller's to load; the files go with it.
class TArrowKeys {
 public:
  TArrowKeys(int labels, std::string path);
  ~TArrowKeys();
  TArrowKeys(const TArrowKeys&) = delete;
  TArrowKeys& operator=(const TArrowKeys&) = delete;

  void Send();
  void Take();
  // The bytes of the last key sent.
  std::string_view Key() const;
  // Whether the clock stands where the last key put it.
  bool Moved() const;
  const Controls::TControl& Chosen() const { return *FChosen; }

  const TPipe& Input() const { return FInput; }
  const TPipe& Output() const { return FOutput; }
  Backends::TTerminalBackend& Terminal() { return *FTerminal; }

 private:
  Testing::TManualClock FClock;
  TPipe FInput;
  TPipe FOutput;
  Backends::TTerminalBackend* FTerminal;
  std::string FPath;
  std::unique_ptr<Designer::TDesignSession> FSession;
  std::unique_ptr<Designer::TFormDesigner> FDesigner;
  Controls::TControl* FChosen = nullptr;
  int FLeft = 0;  // where the clock stood before the first key
  int FSent = 0;
};
