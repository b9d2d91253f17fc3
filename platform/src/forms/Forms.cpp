#include "vcl/Forms.hpp"

#include <cstdint>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "vcl/SysUtils.hpp"

namespace Forms {

namespace {

// Does `action` for a control and, for a container, every control on it.
template <class Action>
void ForEachControl(Controls::TControl& control, const Action& action) {
  action(control);
  if (auto* container = dynamic_cast<Controls::TWinControl*>(&control)) {
    for (Controls::TControl* child : container->Controls()) ForEachControl(*child, action);
  }
}

// The screen an application starts on: none. Nothing is drawn, text measures plainly, and only
// the next timer ends a wait.
class TNoScreen final : public Controls::TBackend, private Graphics::TSurface {
 public:
  Graphics::TSurface& Screen() override { return *this; }
  Graphics::TSurface& BeginPaint(const Controls::TControl&) override { return *this; }
  void EndPaint(const Controls::TControl&) override {}
  void Wait(std::optional<std::int64_t> deadline) override { EventLoop::SleepUntil(deadline); }

 private:
  void FillRect(const Types::TRect&, Graphics::TColor) override {}
  void TextOut(int, int, std::string_view, const Graphics::TFontData&) override {}
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override {
    return Graphics::PlainTextExtent(text, font);
  }
  void StretchDraw(const Types::TRect&, const Graphics::TBitmap&) override {}
};

}  // namespace

constinit const TypInfo::TPropInfo TForm::Published[] = {
    TypInfo::Property<&TForm::Caption, &TForm::SetCaption>("Caption", TypInfo::DefaultEmptyText),
    TypInfo::Property<&TForm::Color, &TForm::SetColor>(
        "Color", TypInfo::DefaultOrdinal(Graphics::clBtnFace)),
};
constinit const TypInfo::TClassInfo TForm::ClassInfo{"TForm", "Forms", &TWinControl::ClassInfo,
                                                     TypInfo::ConstructComponent<TForm>, Published};
TForm::TForm(Classes::TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FCanvas = new Graphics::TCanvas;
  SetBounds(0, 0, 320, 240);
  Application().AddForm(*this);
}

TForm::~TForm() {
  // The controls that the form owns go while it is still a form.
  DestroyComponents();
  Application().RemoveForm(*this);
}

void TForm::Invalidate() {
  TWinControl::Invalidate();
  if (Showing()) {
    for (Controls::TControl* child : Controls()) {
      Forms::ForEachControl(*child, [](Controls::TControl& c) { c.Invalidate(); });
    }
  }
}

void TForm::Paint() {
  FCanvas->SetBrushColor(Color());
  const Types::TRect client = GetClientRect();
  FCanvas->FillRect(client);
  if (FDesignGrid.cx <= 1 || FDesignGrid.cy <= 1)
    return;
  FCanvas->SetBrushColor(Graphics::clBtnShadow);
  // In 64 bits, so that the last step past a client at the end of the coordinates ends the loop.
  for (std::int64_t y = client.Top; y < client.Bottom; y += FDesignGrid.cy) {
    for (std::int64_t x = client.Left; x < client.Right; x += FDesignGrid.cx)
      FCanvas->Dot(static_cast<int>(x), static_cast<int>(y));
  }
}

void TForm::SetDesignGrid(Types::TSize step) {
  if (step == FDesignGrid)
    return;
  FDesignGrid = step;
  Invalidate();
}

void TForm::SetActiveControl(Controls::TControl* control) {
  if (control == FActiveControl)
    return;
  if (FActiveControl != nullptr)
    FActiveControl->SetFocused(false);
  FActiveControl = control;
  // The keys reach the control while its form is the one that takes them.
  if (control != nullptr)
    control->SetFocused(Application().ActiveForm() == this);
}

void TForm::SelectNext(bool forward) {
  std::vector<Controls::TControl*> order;
  ForEachControl([&](Controls::TControl& c) {
    if (c.CanFocus() && c.Showing())
      order.push_back(&c);
  });
  if (order.empty())
    return;
  auto at = std::find(order.begin(), order.end(), FActiveControl);
  std::size_t index = 0;
  if (at == order.end()) {
    index = forward ? 0 : order.size() - 1;
  } else {
    const auto here = static_cast<std::size_t>(at - order.begin());
    index = forward ? (here + 1) % order.size() : (here + order.size() - 1) % order.size();
  }
  SetActiveControl(order[index]);
}

const TForm* GetParentForm(const Controls::TControl& control) {
  return dynamic_cast<const TForm*>(Controls::TopLevelWindow(control));
}

constinit const TypInfo::TClassInfo TApplication::ClassInfo{"TApplication", "Forms",
                                                            &TComponent::ClassInfo, nullptr};
TApplication::TApplication(Classes::TComponent* AOwner) : TComponent(AOwner) {
  SetBackend(std::make_unique<TNoScreen>());
  Controls::SetControlPainter(this);
}

TApplication::~TApplication() {
  // Forms go first, while the loop they report to is whole.
  DestroyComponents();
  Controls::SetControlPainter(nullptr);
  Graphics::SetScreenSurface(nullptr);
}

void TApplication::SetBackend(std::unique_ptr<Controls::TBackend> backend) {
  FBackend = std::move(backend);
  FBackend->SetSink(this);
  Graphics::SetScreenSurface(&FBackend->Screen());
  // Sizes taken from the text were measured on the old screen.
  for (TForm* form = FFirstForm; form; form = form->FNextForm) {
    ForEachControl(*form, [](Controls::TControl& c) { c.ScreenChanged(); });
  }
}

void TApplication::AddForm(TForm& form) {
  form.FPrevForm = FLastForm;
  form.FNextForm = nullptr;
  (FLastForm ? FLastForm->FNextForm : FFirstForm) = &form;
  FLastForm = &form;
}

void TApplication::RemoveForm(TForm& form) {
  (form.FPrevForm ? form.FPrevForm->FNextForm : FFirstForm) = form.FNextForm;
  (form.FNextForm ? form.FNextForm->FPrevForm : FLastForm) = form.FPrevForm;
  form.FPrevForm = form.FNextForm = nullptr;
}

void TApplication::InvalidateShowingForms() {
  for (TForm* form = FFirstForm; form; form = form->FNextForm) {
    if (form->Showing())
      form->Invalidate();
  }
}

void TApplication::Paint(Controls::TControl& control) {
  struct TEnd {
    Controls::TBackend& Backend;
    const Controls::TControl& Control;
    ~TEnd() { Backend.EndPaint(Control); }
  };
  Graphics::TSurface& surface = FBackend->BeginPaint(control);
  const TEnd end{*FBackend, control};
  control.PaintOn(surface);
}

void TApplication::Forget(Controls::TControl& control) noexcept {
  // Nothing routes input to a control that is gone.
  if (FCapture == &control)
    FCapture = nullptr;
  if (FActiveForm == &control)
    FActiveForm = nullptr;
  for (TForm* form = FFirstForm; form; form = form->FNextForm) {
    if (form->FActiveControl == &control)
      form->FActiveControl = nullptr;
  }
  FBackend->Forget(control);
}

TForm* TApplication::FormOf(const Controls::TWinControl& window) const {
  for (TForm* form = FFirstForm; form; form = form->FNextForm) {
    if (form == &window)
      return form;
  }
  return nullptr;
}

TForm* TApplication::ActiveForm() const {
  if (FActiveForm != nullptr && FActiveForm->Showing())
    return FActiveForm;
  for (TForm* form = FFirstForm; form; form = form->FNextForm) {
    if (form->Showing())
      return form;
  }
  return nullptr;
}

void TApplication::SetActiveForm(TForm* form) {
  if (form == FActiveForm)
    return;
  if (TForm* before = ActiveForm(); before != nullptr && before->FActiveControl != nullptr)
    before->FActiveControl->SetFocused(false);
  FActiveForm = form;
  if (form != nullptr && form->FActiveControl != nullptr)
    form->FActiveControl->SetFocused(true);
  FBackend->ActiveWindowChanged(form);
}

void TApplication::KeyPressed(char key) {
  if (FOnKey)
    FOnKey(key);
  TForm* form = ActiveForm();
  if (form == nullptr)
    return;
  form->KeyPress(key);
  Controls::TControl* control = form->ActiveControl();
  if (key != 0 && control != nullptr)
    control->KeyPress(key);
  if (key == '\t')
    form->SelectNext(true);
}

void TApplication::KeyDown(EventLoop::TKey key, EventLoop::TShiftState shift) {
  TForm* form = ActiveForm();
  if (form == nullptr)
    return;
  form->KeyDown(key, shift);
  Controls::TControl* control = form->ActiveControl();
  if (key != EventLoop::vkNone && control != nullptr)
    control->KeyDown(key, shift);
  if (key == EventLoop::vkTab && (shift & EventLoop::ssShift) != 0)
    form->SelectNext(false);
  // Shift+Enter that nothing took for a key of its own is Enter.
  if (key == EventLoop::vkReturn)
    KeyPressed('\r');
}

// A paste goes where a key would: the active form first, then its control with the focus.
void TApplication::TextPasted(std::string text, bool whole) {
  TForm* form = ActiveForm();
  if (form == nullptr)
    return;
  Controls::TPaste paste{std::move(text), whole};
  form->Paste(paste);
  Controls::TControl* control = form->ActiveControl();
  if (!paste.Taken && control != nullptr)
    control->Paste(paste);
}

// The mouse goes to the control under it, or to the one that a held button went down on. A
// control being designed takes no input of its own: its form hears the mouse for it.
void TApplication::Mouse(const Controls::TWinControl& window, const EventLoop::TMouseEvent& event) {
  TForm* form = FormOf(window);
  if (form == nullptr || !form->Showing())
    return;
  // A press starts afresh, whatever became of the last release; a capture is its window's.
  if (event.Action == EventLoop::TMouseAction::Down ||
      (FCapture != nullptr && GetParentForm(*FCapture) != form))
    FCapture = nullptr;
  Controls::TControl* target = FCapture;
  if (target == nullptr) {
    target = form->ControlAtPos({event.X, event.Y});
    if (target == nullptr || (target->ComponentState() & Classes::csDesigning) != 0)
      target = form;
  }
  if (event.Action == EventLoop::TMouseAction::Down) {
    SetActiveForm(form);
    if (target->CanFocus())
      form->SetActiveControl(target);
    FCapture = target;
  } else if (event.Action == EventLoop::TMouseAction::Up) {
    FCapture = nullptr;
  }
  // The point, from the window's pixels to the control's own.
  const Types::TPoint origin = target->ClientOrigin();
  EventLoop::TMouseEvent local = event;
  local.X = event.X - origin.X;
  local.Y = event.Y - origin.Y;
  target->MouseInput(local);
}

void TApplication::ScreenResized() {
  if (FScreen.FOnResize)
    FScreen.FOnResize();
  InvalidateShowingForms();
}

void TApplication::Exposed() {
  InvalidateShowingForms();
}

void TApplication::ClockStepped() {
  InvalidateShowingForms();
}

void TApplication::QuitRequested() {
  Terminate();
}

void TApplication::CloseRequested(const Controls::TWinControl& window) {
  TForm* form = FormOf(window);
  if (form != nullptr && FOnCloseQuery && !FOnCloseQuery(*form))
    return;
  if (form != nullptr)
    form->Hide();
  Terminate();
}

int TApplication::DeliverDueTimers() {
  return EventLoop::DeliverDueTimers();
}

// What a round painted reaches the screen as one frame, even when a paint failed: the others'
// drawings are shown, and the failed one is painted again at a later round.
int TApplication::ServePaints() {
  int painted = 0;
  try {
    painted = EventLoop::ServePaints();
  } catch (...) {
    FBackend->EndFrame();
    throw;
  }
  FBackend->EndFrame();
  return painted;
}

void TApplication::ProcessMessages() {
  DeliverDueTimers();
  ServePaints();
}

void TApplication::HandleMessage() {
  if (!EventLoop::AnyShowingPaint())
    FBackend->Wait(EventLoop::NextTimerDue());
  ProcessMessages();
}

// What a timer or a paint throws is told and the loop goes on; a wait that fails ends the run
// with its error, for nothing else would wake the loop and it would only fail again at once.
void TApplication::Run() {
  while (!FTerminated) {
    if (!EventLoop::AnyShowingPaint())
      FBackend->Wait(EventLoop::NextTimerDue());
    try {
      ProcessMessages();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", SysUtils::ShownMessage(error.what()).c_str());
    }
  }
}

TApplication& Application() {
  // Never destroyed: controls may still report to it while the process ends.
  static TApplication* application = new TApplication(nullptr);
  return *application;
}

Controls::TScreenMetrics TScreen::Metrics() const {
  return FApplication.Backend().Metrics();
}

Types::TRect TScreen::WindowFrame() const {
  return FApplication.Backend().WindowFrame();
}

bool TScreen::SetClipboardText(std::string_view text) {
  return FApplication.Backend().SetClipboardText(text);
}

void TScreen::ReadClipboardText(Controls::TBackend::TClipboardReader reader) {
  FApplication.Backend().ReadClipboardText(std::move(reader));
}

std::string TScreen::ClipboardFault() const {
  return FApplication.Backend().ClipboardFault();
}

TScreen& Screen() {
  return Application().Screen();
}

}  // namespace Forms
