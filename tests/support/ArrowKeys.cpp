/*
 * Opens a form of labels in a designer that a terminal backend draws through two pipes, then feeds
 * it arrow keys. FSent ties the calls together: Send raises it, and whether it is odd picks both
 * the bytes of Key and the place Moved expects. A key only waits in the pipe until Take runs, so
 * Moved is asked after it.
 */
#include "ArrowKeys.hpp"

#include <chrono>
#include <cstdio>
#include <optional>

#include "vcl/StdCtrls.hpp"
#include "vcl/SysUtils.hpp"

using namespace std::chrono_literals;

namespace {

constexpr int Step = 8;  // the pixels an arrow moves the chosen control on the terminal

SysUtils::TDateTime At(int hour, int minute) {
  return SysUtils::EncodeDate(2027, 3, 5) + SysUtils::EncodeTime(static_cast<std::uint16_t>(hour),
                                                                 static_cast<std::uint16_t>(minute),
                                                                 0, 0);
}

}  // namespace

std::unique_ptr<Forms::TForm> LabelForm(int labels) {
  auto form = std::make_unique<Forms::TForm>(nullptr);
  form->SetName("Form1");
  form->SetCaption("Form1");
  form->SetBounds(0, 0, 320, 176);
  for (int i = 0; i < labels; ++i) {
    auto* label = new StdCtrls::TLabel(form.get());
    label->SetName(System::AnsiString("Label" + std::to_string(i + 1)));
    label->SetCaption(System::AnsiString("L" + std::to_string(i + 1)));
    // Ten to a row, rows 6 pixels apart: the twelfth label (i = 11) goes to (32, 46).
    label->SetBounds((i % 10) * 32, 40 + (i / 10) * 6, 10, 10);
    label->SetParent(form.get());
  }
  return form;
}

TArrowKeys::TArrowKeys(int labels, std::string path) : FClock{At(14, 7)}, FPath(std::move(path)) {
  auto backend = std::make_unique<Backends::TTerminalBackend>(FInput.ReadEnd, FOutput.WriteEnd);
  // Kept before the move, as the application owns the backend from then on.
  FTerminal = backend.get();
  Forms::Application().SetBackend(std::move(backend));
  FSession = std::make_unique<Designer::TDesignSession>(LabelForm(labels), FPath);
  FDesigner = std::make_unique<Designer::TFormDesigner>(*FSession);
  FDesigner->Show();
  FClock.Advance(0ms);
  for (const std::string_view keys : {"\r", "\x1b[Z\x1b[Z\x1b[Z"}) {
    FInput.Write(keys);
    Take();
  }
  // Throws away what the setup drew, so that later reads hold only what the sent keys cause.
  FOutput.Drain();
  FChosen = dynamic_cast<Controls::TControl*>(&FSession->Selected());
  FLeft = FChosen != nullptr ? FChosen->Left() : 0;
}

TArrowKeys::~TArrowKeys() {
  // The designer was built on a reference to the session, so it goes first.
  FDesigner.reset();
  FSession.reset();
  Testing::UseHeadlessScreen();
  std::remove(FPath.c_str());
  std::remove((FPath + "~recover").c_str());
}

std::string_view TArrowKeys::Key() const {
  return FSent % 2 == 1 ? "\x1b[C" : "\x1b[D";
}

void TArrowKeys::Send() {
  ++FSent;
  FInput.Write(Key());
}

void TArrowKeys::Take() {
  FTerminal->Wait(std::nullopt);
  Forms::Application().ProcessMessages();
}

bool TArrowKeys::Moved() const {
  // After three keys the clock is due at FLeft + 8, after four at FLeft again.
  return FChosen != nullptr && FChosen->Left() == (FSent % 2 == 1 ? FLeft + Step : FLeft);
}
