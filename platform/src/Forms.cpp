/*
 * Keeps the list of forms and runs the loop that turns marks into paints. InvalidateControl puts a
 * control in FPending, ServePaints walks a copy of that list, and PaintPending draws each showing
 * control between the backend's BeginPaint and EndPaint. HandleMessage waits only when nothing
 * showing is marked, then delivers due ticks before painting. FForms, FPending and FCounters hold
 * plain addresses, so RemoveForm and ForgetControl must run before a form or control is gone.
 */
#include "vcl/Forms.hpp"

#include <algorithm>
#include <cstdio>

#include "Clock.hpp"
#include "TimerQueue.hpp"
#include "vcl/Backends.hpp"

namespace Forms {

namespace {

// Marks a control and, for a container, every control on it.
void InvalidateTree(Controls::TControl& control) {
  control.Invalidate();
  if (auto* container = dynamic_cast<Controls::TWinControl*>(&control)) {
    for (Controls::TControl* child : container->Controls()) InvalidateTree(*child);
  }
}

void TellScreenChanged(Controls::TControl& control) {
  control.ScreenChanged();
  if (auto* container = dynamic_cast<Controls::TWinControl*>(&control)) {
    for (Controls::TControl* child : container->Controls()) TellScreenChanged(*child);
  }
}

}  // namespace

const TypInfo::TPropInfo TForm::Published[] = {
    TypInfo::Property<&TForm::Caption, &TForm::SetCaption>("Caption", TypInfo::StringType,
                                                           TypInfo::DefaultEmptyText),
    TypInfo::Property<&TForm::Color, &TForm::SetColor>(
        "Color", Graphics::ColorType, TypInfo::DefaultOrdinal(Graphics::clBtnFace)),
};
const TypInfo::TClassInfo TForm::ClassInfo{"TForm", "Forms", &TWinControl::ClassInfo,
                                           TypInfo::ConstructComponent<TForm>, Published};
const TypInfo::TClassInfo& TForm::ClassType() const {
  return ClassInfo;
}

TForm::TForm(Classes::TComponent* AOwner) : TWinControl(AOwner) {
  FVisible = false;
  FCanvas = new Graphics::TCanvas;
  SetBounds(0, 0, 320, 240);
  Application().AddForm(*this);
}

// Each delete has to take the component out of Components(), or the loop would not end.
TForm::~TForm() {
  // The controls that the form owns go while it is still a form.
  while (ComponentCount() > 0) delete Components().back();
  // FForms does not own its forms; an entry left behind would dangle at the next
  // InvalidateShowingForms.
  Application().RemoveForm(*this);
}

void TForm::Paint() {
  FCanvas->SetBrushColor(Color());
  FCanvas->FillRect(GetClientRect());
}

const TypInfo::TClassInfo TApplication::ClassInfo{"TApplication", "Forms", &TComponent::ClassInfo,
                                                  nullptr};
const TypInfo::TClassInfo& TApplication::ClassType() const {
  return ClassInfo;
}

TApplication::TApplication(Classes::TComponent* AOwner)
    : TComponent(AOwner),
      FBackend(std::make_unique<Backends::THeadlessBackend>()),
      FTimers(std::make_unique<Platform::TTimerQueue>()) {}

TApplication::~TApplication() {
  // Forms go first, while the loop they report to is whole.
  while (ComponentCount() > 0) delete Components().back();
}

// The assignment destroys the previous backend, so this must not be called during a paint, whose
// TEnd still refers to it.
void TApplication::SetBackend(std::unique_ptr<Backends::TBackend> backend) {
  FBackend = std::move(backend);
  for (Controls::TControl* c : FPending) c->Invalidate();
  // Sizes taken from the text were measured on the old screen.
  for (TForm* form : FForms) TellScreenChanged(*form);
}

// Counts every request but queues the control once: three calls before a paint add 3 to
// Invalidates and leave one entry in FPending.
void TApplication::InvalidateControl(Controls::TControl& control) {
  ++FCounters[&control].Invalidates;
  if (std::find(FPending.begin(), FPending.end(), &control) == FPending.end()) {
    FPending.push_back(&control);
  }
  // A form coming into view brings every control on it along.
  if (auto* form = dynamic_cast<TForm*>(&control); form && form->Showing()) {
    for (Controls::TControl* child : form->Controls()) InvalidateTree(*child);
  }
}

// Clears the records kept by address, so a new control at the same address inherits neither a mark
// nor counts.
void TApplication::ForgetControl(const Controls::TControl& control) {
  std::erase(FPending, &control);
  FCounters.erase(&control);
  FBackend->Forget(control);
}

void TApplication::AddForm(TForm& form) {
  FForms.push_back(&form);
}

void TApplication::RemoveForm(const TForm& form) {
  std::erase(FForms, &form);
}

void TApplication::InvalidateShowingForms() {
  for (TForm* form : FForms) {
    if (form->Showing())
      form->Invalidate();
  }
}

bool TApplication::IsPending(const Controls::TControl& control) const {
  return std::find(FPending.begin(), FPending.end(), &control) != FPending.end();
}

// Gives zero counts for a control never recorded, without adding an entry.
TApplication::TControlCounters TApplication::Counters(const Controls::TControl& control) const {
  auto found = FCounters.find(&control);
  return found == FCounters.end() ? TControlCounters{} : found->second;
}

void TApplication::PaintPending(Controls::TControl& control) {
  if (!control.Showing() || !IsPending(control))
    return;
  // The mark goes before the drawing, so an invalidation made while painting queues the control
  // again instead of being erased with the old mark.
  std::erase(FPending, &control);
  ++FCounters[&control].Paints;
  Graphics::TSurface& surface = FBackend->BeginPaint(control);
  // Its destructor calls EndPaint even when PaintOn throws.
  struct TEnd {
    Backends::TBackend& backend;
    const Controls::TControl& control;
    ~TEnd() { backend.EndPaint(control); }
  } end{*FBackend, control};
  control.PaintOn(surface);
}

// One round: every control marked now and showing is painted once. Controls marked during the
// round wait for the next one; controls not showing stay marked until they are shown.
int TApplication::ServePaints() {
  // A copy, because PaintPending erases from FPending and painting may add to it.
  const std::vector<Controls::TControl*> round = FPending;
  int painted = 0;
  for (Controls::TControl* control : round) {
    // IsPending comes first because it compares only addresses: a control that ForgetControl
    // dropped earlier in the round is skipped before Showing would read it.
    if (!IsPending(*control) || !control->Showing())
      continue;
    PaintPending(*control);
    ++painted;
  }
  return painted;
}

int TApplication::DeliverDueTimers() {
  return FTimers->DeliverDue(Platform::Clock().MonotonicMs());
}

void TApplication::ProcessMessages() {
  DeliverDueTimers();
  ServePaints();
}

void TApplication::HandleMessage() {
  // Marks on hidden controls don't count; they stay queued, and counting them would keep the loop
  // spinning without ever waiting.
  const bool paintsWaiting = std::any_of(FPending.begin(), FPending.end(),
                                         [](const Controls::TControl* c) { return c->Showing(); });
  if (!paintsWaiting)
    FBackend->Wait(FTimers->NextDue());
  ProcessMessages();
}

void TApplication::Run() {
  while (!FTerminated) {
    try {
      // An exception ends only this pass. Controls not yet reached keep their marks for the next
      // one, while the control whose paint threw has already lost its own.
      HandleMessage();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
    }
  }
}

TApplication& Application() {
  // Never destroyed: controls may still report to it while the process ends.
  static TApplication* application = new TApplication(nullptr);
  return *application;
}

}  // namespace Forms

namespace Graphics {

// Asks for the backend at each call, so measuring follows a SetBackend.
TSurface& ScreenSurface() {
  return Forms::Application().Backend().Screen();
}

}  // namespace Graphics
