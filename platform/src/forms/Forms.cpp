#include "vcl/Forms.hpp"

#include <algorithm>
#include <cstdio>

#include "core/Clock.hpp"
#include "loop/TimerQueue.hpp"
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

TForm::~TForm() {
  // The controls that the form owns go while it is still a form.
  while (ComponentCount() > 0) delete Components().back();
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

void TApplication::SetBackend(std::unique_ptr<Backends::TBackend> backend) {
  FBackend = std::move(backend);
  // Sizes taken from the text were measured on the old screen.
  for (TForm* form = FFirstForm; form; form = form->FNextForm) TellScreenChanged(*form);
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

TApplication::TPendingList& TApplication::List(std::uint8_t which) {
  return which == RoundList ? FRound : FPending;
}

void TApplication::Append(std::uint8_t which, Controls::TControl& control) {
  TPendingList& list = List(which);
  auto& loop = control.FLoop;
  loop.list = which;
  loop.prev = list.tail;
  loop.next = nullptr;
  (list.tail ? list.tail->FLoop.next : list.head) = &control;
  list.tail = &control;
}

void TApplication::Unlink(Controls::TControl& control) {
  auto& loop = control.FLoop;
  if (loop.list == 0)
    return;
  TPendingList& list = List(loop.list);
  (loop.prev ? loop.prev->FLoop.next : list.head) = loop.next;
  (loop.next ? loop.next->FLoop.prev : list.tail) = loop.prev;
  loop.prev = loop.next = nullptr;
  loop.list = 0;
}

void TApplication::InvalidateControl(Controls::TControl& control) {
  ++control.FLoop.invalidates;
  if (control.FLoop.list == 0)
    Append(WaitingList, control);
  // A form coming into view brings every control on it along.
  if (auto* form = dynamic_cast<TForm*>(&control); form && form->Showing()) {
    for (Controls::TControl* child : form->Controls()) InvalidateTree(*child);
  }
}

void TApplication::ForgetControl(const Controls::TControl& control) {
  Unlink(const_cast<Controls::TControl&>(control));
  FBackend->Forget(control);
}

bool TApplication::IsPending(const Controls::TControl& control) const {
  return control.FLoop.list != 0;
}

TApplication::TControlCounters TApplication::Counters(const Controls::TControl& control) const {
  return {control.FLoop.invalidates, control.FLoop.paints};
}

void TApplication::PaintPending(Controls::TControl& control) {
  if (!control.Showing() || control.FLoop.list == 0)
    return;
  Unlink(control);
  ++control.FLoop.paints;
  struct TEnd {
    Backends::TBackend& backend;
    const Controls::TControl& control;
    ~TEnd() { backend.EndPaint(control); }
  };
  try {
    Graphics::TSurface& surface = FBackend->BeginPaint(control);
    const TEnd end{*FBackend, control};
    control.PaintOn(surface);
  } catch (...) {
    // What was drawn is incomplete: the control stays marked, and a later round paints it.
    if (control.FLoop.list == 0)
      Append(WaitingList, control);
    throw;
  }
}

// One round: every control marked before it and showing is painted once. Controls marked
// during the round wait for the next one; controls not showing stay marked until shown.
int TApplication::ServePaints() {
  FRound = FPending;
  FPending = {};
  for (Controls::TControl* c = FRound.head; c; c = c->FLoop.next) c->FLoop.list = RoundList;
  int painted = 0;
  try {
    while (Controls::TControl* control = FRound.head) {
      if (control->Showing()) {
        PaintPending(*control);
        ++painted;
      } else {
        Unlink(*control);
        Append(WaitingList, *control);
      }
    }
  } catch (...) {
    // A paint failed: the controls of the round not yet reached stay marked for a later one.
    while (Controls::TControl* control = FRound.head) {
      Unlink(*control);
      Append(WaitingList, *control);
    }
    throw;
  }
  return painted;
}

bool TApplication::AnyShowingPending() const {
  for (const Controls::TControl* c = FPending.head; c; c = c->FLoop.next) {
    if (c->Showing())
      return true;
  }
  return false;
}

int TApplication::DeliverDueTimers() {
  return FTimers->DeliverDue(Platform::Clock().MonotonicMs());
}

void TApplication::ProcessMessages() {
  DeliverDueTimers();
  ServePaints();
}

void TApplication::HandleMessage() {
  if (!AnyShowingPending())
    FBackend->Wait(FTimers->NextDue());
  ProcessMessages();
}

void TApplication::Run() {
  while (!FTerminated) {
    try {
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

TSurface& ScreenSurface() {
  return Forms::Application().Backend().Screen();
}

}  // namespace Graphics
