/*
 * A one-line text field that keeps a caret index and the index of the first character drawn next
 * to the control's text. Keys and pastes first go to the control's own handlers, and what those
 * leave is turned into a new text and caret, which asks for a repaint. The editing code doesn't
 * work out scrolling: painting moves the first drawn character until the caret fits, so the scroll
 * index may be stale between an edit and the next paint.
 */
#include <algorithm>
#include <string>

#include "vcl/StdCtrls.hpp"

namespace StdCtrls {

namespace {

constexpr int TextLeft = 2;  // between the edge and the text
constexpr char Backspace = '\b';
constexpr char Rubout = '\x7f';  // what a terminal's Backspace key sends

}  // namespace

constinit const TypInfo::TPropInfo TEdit::Published[] = {
    TypInfo::Property<&TEdit::Text, &TEdit::SetText>("Text", TypInfo::DefaultEmptyText),
};
constinit const TypInfo::TClassInfo TEdit::ClassInfo{"TEdit", "StdCtrls",
                                                     &Controls::TWinControl::ClassInfo,
                                                     TypInfo::ConstructComponent<TEdit>, Published};

TEdit::TEdit(Classes::TComponent* AOwner) : TWinControl(AOwner) {
  // TControl's destructor frees this canvas, so the edit must not free it as well.
  FCanvas = new Graphics::TCanvas;
  SetTabStop(true);
  SetColor(Graphics::clWindow);
  SetBounds(0, 0, 121, 21);
}

TEdit::~TEdit() = default;

// The caret goes to the end even when the text is unchanged; the base returns early then, so the
// Invalidate here is what gets the moved caret drawn.
void TEdit::SetText(const System::AnsiString& Value) {
  TWinControl::SetText(Value);
  FSelStart = Value.Length();
  FScroll = 0;
  Invalidate();
}

void TEdit::SetSelStart(int Value) {
  FSelStart = std::clamp(Value, 0, GetText().Length());
  Invalidate();
}

// Goes to the base's SetText because the edit's own would throw the caret to the end. The caller
// gives a caret that lies within the new text.
void TEdit::Replace(std::string text, int caret) {
  TWinControl::SetText(System::AnsiString(text));
  FSelStart = caret;
  Invalidate();
}

// The handler runs first and may change the key or set it to 0, which matches neither branch.
// Rubout is above 0x20, so it has to be tested before the printable characters.
void TEdit::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  const std::string text(GetText().View());
  const auto at = static_cast<std::size_t>(FSelStart);
  if (key == Backspace || key == Rubout) {
    if (FSelStart > 0)
      Replace(text.substr(0, at - 1) + text.substr(at), FSelStart - 1);
    key = 0;
  } else if (static_cast<unsigned char>(key) >= 0x20) {
    Replace(text.substr(0, at) + key + text.substr(at), FSelStart + 1);
    key = 0;
  }
}

void TEdit::Paste(Controls::TPaste& paste) {
  TWinControl::Paste(paste);
  if (paste.Taken)
    return;
  // Marked as taken even when the text did not come whole; such a paste changes nothing.
  paste.Taken = true;
  if (!paste.Whole)
    return;
  // Only the first line goes in, without control characters: "ab\tc\r\nd" inserts "abc".
  std::string line;
  for (const char c : paste.Text) {
    if (c == '\r' || c == '\n')
      break;
    if (static_cast<unsigned char>(c) >= 0x20 && c != Rubout)
      line += c;
  }
  const std::string text(GetText().View());
  const auto at = static_cast<std::size_t>(FSelStart);
  Replace(text.substr(0, at) + line + text.substr(at), FSelStart + static_cast<int>(line.size()));
}

void TEdit::KeyDown(EventLoop::TKey& key, EventLoop::TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  const int length = GetText().Length();
  switch (key) {
    case EventLoop::vkLeft:
      SetSelStart(FSelStart - 1);
      break;
    case EventLoop::vkRight:
      SetSelStart(FSelStart + 1);
      break;
    case EventLoop::vkHome:
      SetSelStart(0);
      break;
    case EventLoop::vkEnd:
      SetSelStart(length);
      break;
    case EventLoop::vkDelete:
      if (FSelStart < length) {
        const std::string text(GetText().View());
        const auto at = static_cast<std::size_t>(FSelStart);
        Replace(text.substr(0, at) + text.substr(at + 1), FSelStart);
      }
      break;
    default:
      return;
  }
  // Tells the caller the key was used, even where the caret could not move; other keys return
  // above unchanged.
  key = EventLoop::vkNone;
}

std::optional<int> TEdit::TextBaseline() const {
  return Graphics::ScreenSurface().TextAscent(Font()->Data());
}

void TEdit::Paint() {
  Graphics::TCanvas& canvas = *FCanvas;
  canvas.SetBrushColor(Color());
  canvas.FillRect(GetClientRect());
  // Assigned on each paint, before measuring, since drawing the caret leaves the canvas font in
  // the highlight colour.
  canvas.Font()->Assign(Font());
  const std::string_view text = GetText().View();
  // The line scrolls by whole characters until the caret is in sight.
  const int room = std::max(Width() - 2 * TextLeft, 1);
  // A caret left of the first drawn character pulls the scroll back to it; this also keeps the
  // index within a shortened text.
  FScroll = std::min(FScroll, FSelStart);
  auto width = [&](int from, int to) {
    return canvas
        .TextExtent(
            text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)))
        .cx;
  };
  const int caretWidth = canvas.TextExtent("M").cx;
  while (FScroll < FSelStart && width(FScroll, FSelStart) + caretWidth > room) ++FScroll;
  const std::string_view shown = text.substr(static_cast<std::size_t>(FScroll));
  canvas.TextOut(TextLeft, 0, shown);
  if (!Focused())
    return;
  // The caret: the character after it, or a space at the end, in the colours of what is chosen.
  const int x = TextLeft + width(FScroll, FSelStart);
  const std::string_view under = FSelStart < static_cast<int>(text.size())
                                     ? text.substr(static_cast<std::size_t>(FSelStart), 1)
                                     : std::string_view(" ");
  const Types::TSize size = canvas.TextExtent(under);
  canvas.SetBrushColor(Graphics::clHighlight);
  canvas.FillRect({x, 0, x + size.cx, size.cy});
  canvas.Font()->SetColor(Graphics::clHighlightText);
  canvas.TextOut(x, 0, under);
}

}  // namespace StdCtrls
