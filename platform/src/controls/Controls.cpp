#include "vcl/Controls.hpp"

#include <algorithm>
#include <new>

#include "vcl/EventLoop.hpp"

namespace Controls {

namespace {

constexpr TypInfo::TIdentMapEntry CursorIdents[] = {{crDefault, "crDefault"},
                                                    {crArrow, "crArrow"},
                                                    {crIBeam, "crIBeam"},
                                                    {crHandPoint, "crHandPoint"}};

// Restores the painting flag however the paint ends.
struct TPaintScope {
  bool& flag;
  Graphics::TCanvas* canvas;
  ~TPaintScope() {
    flag = false;
    if (canvas)
      canvas->Bind(nullptr, {});
  }
};

// Takes what a backend reports while no application listens.
class TNoSink final : public TEventSink {
 public:
  void KeyPressed(char) override {}
  void ScreenResized() override {}
  void Exposed() override {}
  void ClockStepped() override {}
  void QuitRequested() override {}
};

TControlPainter* Painter = nullptr;

}  // namespace

void SetControlPainter(TControlPainter* painter) noexcept {
  Painter = painter;
}

bool TControl::TLoopPaint::Showing() const {
  return Painter != nullptr && FControl.Showing();
}

void TControl::TLoopPaint::Paint() {
  Painter->Paint(FControl);
}

void TControl::TLoopPaint::Forgotten() noexcept {
  if (Painter != nullptr)
    Painter->Forget(FControl);
}

constinit const TypInfo::TTypeInfo CursorType{
    "TCursor", TypInfo::TTypeKind::Integer, {}, CursorIdents, nullptr, INT16_MIN, INT16_MAX};

// A control's size is never negative; its place may be anywhere an int reaches.
constinit const TypInfo::TTypeInfo ExtentType{
    "Integer", TypInfo::TTypeKind::Integer, {}, {}, nullptr, 0, INT32_MAX};

constinit const TypInfo::TPropInfo TControl::Published[] = {
    TypInfo::Property<&TControl::FLeft, &TControl::SetLeft>("Left"),
    TypInfo::Property<&TControl::FTop, &TControl::SetTop>("Top"),
    TypInfo::InRange(TypInfo::Property<&TControl::FWidth, &TControl::SetWidth>("Width"),
                     ExtentType),
    TypInfo::InRange(TypInfo::Property<&TControl::FHeight, &TControl::SetHeight>("Height"),
                     ExtentType),
    TypInfo::Property<&TControl::FCursor, &TControl::SetCursor>("Cursor",
                                                                TypInfo::DefaultOrdinal(crDefault)),
    TypInfo::Property<&TControl::FHint, &TControl::SetHint>("Hint", TypInfo::DefaultEmptyText),
};
constinit const TypInfo::TClassInfo TControl::ClassInfo{"TControl", "Controls",
                                                        &TComponent::ClassInfo, nullptr, Published};
TControl::TControl(Classes::TComponent* AOwner) : TComponent(AOwner), FFont(&FOwnFont) {
  FFont->SetOnChange(Classes::TNotifyEvent(this, &TControl::FontChangeHandler));
}

TControl::~TControl() {
  if (FParent != nullptr)
    FParent->RemoveControl(this);
  EventLoop::Forget(FPaintRequest);
  System::Free(FCanvas);
  if (FHandlers != nullptr) {
    FHandlers->~THandlers();
    System::FreeMem(FHandlers);
  }
}

// From the platform's memory manager, as every part of a component is.
TControl::THandlers& TControl::Handlers() {
  if (FHandlers == nullptr)
    FHandlers = new (System::GetMem(sizeof(THandlers))) THandlers();
  return *FHandlers;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
    return;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  Invalidate();
}

// A negative size, which a stored form may hold, is an empty client area: it draws nothing.
Types::TRect TControl::GetClientRect() const {
  return {0, 0, std::max(FWidth, 0), std::max(FHeight, 0)};
}

Types::TPoint TControl::ClientOrigin() const {
  Types::TPoint origin;
  for (const TControl* c = this; c->FParent != nullptr; c = c->FParent) {
    origin.X = Types::SaturatingAdd(origin.X, c->FLeft);
    origin.Y = Types::SaturatingAdd(origin.Y, c->FTop);
  }
  return origin;
}

Types::TRect TControl::ShownRect() const {
  Types::TRect shown = Types::Offset(GetClientRect(), ClientOrigin());
  for (const TControl* p = FParent; p != nullptr && p->FParent != nullptr; p = p->FParent)
    shown = Types::Intersection(shown, Types::Offset(p->GetClientRect(), p->ClientOrigin()));
  return shown;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent)
    return;
  for (const TControl* p = AParent; p != nullptr; p = p->FParent) {
    if (p == this)
      throw System::EInvalidOperation("A control cannot be its own parent");
  }
  // What the control covered on the parent it leaves is drawn again without it.
  if (FParent != nullptr) {
    FParent->Invalidate();
    FParent->RemoveControl(this);
  }
  if (AParent != nullptr)
    AParent->InsertControl(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (FParent == nullptr)
    return;
  TWinControl* parent = FParent;
  parent->RemoveControl(this);
  parent->InsertControl(this, true);
  parent->Invalidate();
}

void TControl::SetParentComponent(Classes::TComponent* Value) {
  if (auto* container = dynamic_cast<TWinControl*>(Value))
    SetParent(container);
}

void TControl::SetText(const System::AnsiString& Value) {
  if (FText == Value)
    return;
  FText = Value;
  TextChanged();
}

void TControl::TextChanged() {
  Invalidate();
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value)
    return;
  FVisible = Value;
  Invalidate();
  // What lay under a control that goes out of sight is drawn again.
  if (!Value && FParent != nullptr)
    FParent->Invalidate();
}

// A control being designed shows on its form even when it is set to be out of sight, so that
// the designer can show it and it can be chosen; the form itself shows only when shown.
bool TControl::Showing() const {
  for (const TControl* c = this; c != nullptr; c = c->FParent) {
    const bool designedOnParent =
        c->FParent != nullptr && (c->ComponentState() & Classes::csDesigning) != 0;
    if (!c->FVisible && !designedOnParent)
      return false;
    if (c->FParent == nullptr)
      return c->IsTopLevelWindow();
  }
  return false;
}

void TControl::SetFont(Graphics::TFont* Value) {
  FFont->Assign(Value);
}

// The font is the control's own while it differs from the one every control starts with; a font
// changed and changed back is the parent's again, so saving and loading it gives the same file.
void TControl::FontChangeHandler(System::TObject*) {
  FParentFont = FFont->Data() == Graphics::TFontData{};
  FontChanged();
}

void TControl::FontChanged() {
  Invalidate();
}

void TControl::SetColor(Graphics::TColor Value) {
  if (FColor == Value)
    return;
  FColor = Value;
  Invalidate();
}

void TControl::Invalidate() {
  EventLoop::RequestPaint(FPaintRequest);
}

void TControl::Update() {
  EventLoop::PaintNow(FPaintRequest);
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::PaintOn(Graphics::TSurface& surface) {
  if (FCanvas)
    FCanvas->Bind(&surface, ClientOrigin());
  FPainting = true;
  TPaintScope scope{FPainting, FCanvas};
  Paint();
}

void TControl::MouseInput(const EventLoop::TMouseEvent& event) {
  if (FHandlers != nullptr && FHandlers->OnMouse)
    FHandlers->OnMouse(*this, event);
  if (event.Button != EventLoop::TMouseButton::mbLeft)
    return;
  if (event.Action == EventLoop::TMouseAction::Down) {
    FPressed = true;
  } else if (event.Action == EventLoop::TMouseAction::Up && FPressed) {
    FPressed = false;
    if (Types::Contains(Types::TRect{0, 0, FWidth, FHeight}, Types::TPoint{event.X, event.Y}))
      Click();
  }
}

void TControl::KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) {
  if (FHandlers != nullptr && FHandlers->OnKeyDown)
    FHandlers->OnKeyDown(*this, key, shift);
}

void TControl::KeyPress(char& key) {
  if (FHandlers != nullptr && FHandlers->OnKeyPress)
    FHandlers->OnKeyPress(*this, key);
}

void TControl::Paste(TPaste& paste) {
  if (FHandlers != nullptr && FHandlers->OnPaste)
    FHandlers->OnPaste(*this, paste);
}

void TControl::Click() {
  if (FHandlers != nullptr && FHandlers->OnClick)
    FHandlers->OnClick(this);
}

void TControl::SetFocused(bool Value) {
  if (FFocused == Value)
    return;
  FFocused = Value;
  Invalidate();
}

constinit const TypInfo::TClassInfo TGraphicControl::ClassInfo{"TGraphicControl", "Controls",
                                                               &TControl::ClassInfo, nullptr};
TGraphicControl::TGraphicControl(Classes::TComponent* AOwner) : TControl(AOwner) {
  FCanvas = &FOwnCanvas;
}

// The canvas goes with this part of the control: the control's own teardown frees none.
TGraphicControl::~TGraphicControl() {
  FCanvas = nullptr;
}

Classes::TComponent* TGraphicControl::GetChildParent() {
  return Parent();
}

constinit const TypInfo::TClassInfo TWinControl::ClassInfo{"TWinControl", "Controls",
                                                           &TControl::ClassInfo, nullptr};
TWinControl::TWinControl(Classes::TComponent* AOwner) : TControl(AOwner) {
  FHoldsControls = true;
}

TWinControl::~TWinControl() {
  // Controls outlive their parent only if they have another owner; they are left parentless.
  while (!FControls.empty()) RemoveControl(FControls.back());
}

TControl* TWinControl::ControlAtPos(Types::TPoint point) const {
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* control = *it;
    const Types::TRect bounds = control->BoundsRect();
    if (!control->Visible() || !Types::Contains(bounds, point))
      continue;
    if (const auto* container = dynamic_cast<const TWinControl*>(control)) {
      // A wide control holds points further apart than an int reaches.
      const Types::TPoint inside{Types::SaturatingSubtract(point.X, bounds.Left),
                                 Types::SaturatingSubtract(point.Y, bounds.Top)};
      if (TControl* deeper = container->ControlAtPos(inside))
        return deeper;
    }
    return control;
  }
  return nullptr;
}

void TWinControl::ForEachControl(const std::function<void(TControl&)>& action) const {
  for (TControl* control : FControls) {
    action(*control);
    if (control->FHoldsControls)
      static_cast<const TWinControl*>(control)->ForEachControl(action);
  }
}

void TWinControl::InsertControl(TControl* control, bool atBack) {
  if (atBack) {
    FControls.insert(FControls.begin(), control);
  } else {
    FControls.push_back(control);
  }
  control->FParent = this;
}

// Looked for from the last: controls go in the reverse of the order they came, as their owner
// frees them, and then each leaves in constant time.
void TWinControl::RemoveControl(TControl* control) {
  const auto found = std::find(FControls.rbegin(), FControls.rend(), control);
  if (found != FControls.rend())
    FControls.erase(std::next(found).base());
  control->FParent = nullptr;
}

void TWinControl::PlaceOnScreen(Types::TPoint place) {
  FScreenPlace = place;
  Invalidate();
}

const TWinControl* TopLevelWindow(const TControl& control) {
  const TControl* top = &control;
  while (top->Parent() != nullptr) top = top->Parent();
  return top->IsTopLevelWindow() ? dynamic_cast<const TWinControl*>(top) : nullptr;
}

bool TBackend::SetClipboardText(std::string_view text) {
  FClipboard = std::string(text);
  return true;
}

void TBackend::ReadClipboardText(TClipboardReader reader) {
  reader(FClipboard);
}

TEventSink& TBackend::Sink() const {
  static TNoSink none;
  return FSink != nullptr ? *FSink : none;
}

}  // namespace Controls
