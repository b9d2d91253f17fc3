#include "vcl/Win32Backend.hpp"

#include <windows.h>
// The surface's own TextOut, not the system's macro of that name.
#undef TextOut

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "backends/PaintedPlaces.hpp"
#include "backends/win32/MessageTrace.hpp"
#include "vcl/Menus.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/System.hpp"

namespace Backends {

namespace {

constexpr const char* FormWindowClass = "HorolanForm";
constexpr const char* TimerWindowClass = "HorolanTimer";
constexpr UINT_PTR WaitTimerId = 1;
constexpr DWORD FormStyle = WS_OVERLAPPEDWINDOW;

[[noreturn]] void RaiseLastError(const char* what) {
  throw System::EOutOfResources(what);
}

COLORREF ToColorRef(Graphics::TColor color) {
  // Both keep red in the low byte and blue in the third.
  return static_cast<COLORREF>(Graphics::ColorToRGB(color));
}

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterWindowClasses() {
  static const bool registered = [] {
    WNDCLASSA form{};
    form.lpfnWndProc = FormWindowProc;
    form.hInstance = GetModuleHandleA(nullptr);
    form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    form.lpszClassName = FormWindowClass;
    WNDCLASSA timer{};
    timer.lpfnWndProc = TimerWindowProc;
    timer.hInstance = form.hInstance;
    timer.lpszClassName = TimerWindowClass;
    if (RegisterClassA(&form) == 0 || RegisterClassA(&timer) == 0) {
      RaiseLastError("The window classes cannot be registered");
    }
    return true;
  }();
  (void)registered;
}

// The client size a form's window asks for: the form's own, none where it is negative, and no
// more than a window can be (its frame must still be counted in an int).
SIZE ClientSizeOf(const Controls::TWinControl& form) {
  return {std::clamp(form.Width(), 0, GetSystemMetrics(SM_CXMAXTRACK)),
          std::clamp(form.Height(), 0, GetSystemMetrics(SM_CYMAXTRACK))};
}

// Marks, while it lives, that the backend itself is placing a window.
class TPlacing {
 public:
  explicit TPlacing(bool& placing) : FPlacing(placing) { FPlacing = true; }
  ~TPlacing() { FPlacing = false; }
  TPlacing(const TPlacing&) = delete;
  TPlacing& operator=(const TPlacing&) = delete;

 private:
  bool& FPlacing;
};

// A form's window and the bitmap that keeps what its paints drew, from which WM_PAINT copies.
struct TWindow {
  TWin32Backend::TDesktop* Desktop = nullptr;
  const Controls::TWinControl* Form = nullptr;
  HWND Handle = nullptr;
  HDC Memory = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  int SavedState = 0;
  Types::TRect Placed;  // the place and the client size the window was last given
  int Width = 0;
  int Height = 0;

  ~TWindow() {
    if (Memory != nullptr) {
      SelectObject(Memory, OldBitmap);
      DeleteDC(Memory);
    }
    if (Bitmap != nullptr)
      DeleteObject(Bitmap);
    if (Handle != nullptr) {
      SetWindowLongPtrA(Handle, GWLP_USERDATA, 0);
      // Destroyed as it stands, not hidden first: the window leaves the screen with its
      // destruction all the same, and a hide under wine waits for the window manager to
      // withdraw the window, two seconds for each where there is none, so a quit took seconds.
      SetWindowLongPtrA(Handle, GWL_STYLE, GetWindowLongPtrA(Handle, GWL_STYLE) & ~WS_VISIBLE);
      DestroyWindow(Handle);
    }
  }

  // The backing bitmap follows the window's client area as far as the screen can show it,
  // whatever size the form asks for; its first content is the window colour.
  // Whether the bitmap was made afresh, and what it showed is gone.
  bool FitToClient() {
    RECT client{};
    GetClientRect(Handle, &client);
    return FitBitmap(std::min<int>(client.right, GetSystemMetrics(SM_CXVIRTUALSCREEN)),
                     std::min<int>(client.bottom, GetSystemMetrics(SM_CYVIRTUALSCREEN)));
  }

  bool FitBitmap(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (Bitmap != nullptr && width == Width && height == Height)
      return false;
    HDC screen = GetDC(Handle);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(Handle, screen);
    if (bitmap == nullptr)
      RaiseLastError("The window's bitmap cannot be made");
    if (Memory == nullptr) {
      Memory = CreateCompatibleDC(nullptr);
      if (Memory == nullptr) {
        DeleteObject(bitmap);
        RaiseLastError("The window's drawing context cannot be made");
      }
      OldBitmap = SelectObject(Memory, bitmap);
    } else {
      SelectObject(Memory, bitmap);
      DeleteObject(Bitmap);
    }
    Bitmap = bitmap;
    Width = width;
    Height = height;
    RECT all{0, 0, width, height};
    ::FillRect(Memory, &all, GetSysColorBrush(COLOR_BTNFACE));
    return true;
  }
};

// One GDI font for each font the controls draw with.
struct TFontCache {
  std::vector<std::pair<Graphics::TFontData, HFONT>> Fonts;

  ~TFontCache() {
    for (auto& [data, font] : Fonts) DeleteObject(font);
  }

  HFONT For(const Graphics::TFontData& data) {
    for (auto& [known, font] : Fonts) {
      if (known == data)
        return font;
    }
    LOGFONTA logical{};
    logical.lfHeight = data.Height;
    logical.lfWeight = data.Style.Contains(Graphics::TFontStyle::fsBold) ? FW_BOLD : FW_NORMAL;
    logical.lfItalic = data.Style.Contains(Graphics::TFontStyle::fsItalic);
    logical.lfUnderline = data.Style.Contains(Graphics::TFontStyle::fsUnderline);
    logical.lfStrikeOut = data.Style.Contains(Graphics::TFontStyle::fsStrikeOut);
    logical.lfCharSet = DEFAULT_CHARSET;
    // Whole pixels in the text colour, as the platform's own labels draw.
    logical.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpynA(logical.lfFaceName, data.Name.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&logical);
    if (font == nullptr)
      RaiseLastError("The font cannot be made");
    Fonts.emplace_back(data, font);
    return font;
  }
};

}  // namespace

// The windows of the shown forms, the fonts they draw with and the wait's system timer: the
// state of the backend, which the window procedures reach through each window's user data.
class TWin32Backend::TDesktop final : public Graphics::TSurface {
 public:
  explicit TDesktop(TWin32Backend& backend);
  ~TDesktop() override;

  TWindow& WindowFor(const Controls::TWinControl& form);
  void Wait(std::optional<std::int64_t> deadline);
  // What a window reports: a key ends the wait, so that what its handler changed is painted at
  // once; a close asks the application to end.
  void Key(char key) {
    FBackend.Sink().KeyPressed(key);
    FWoken = true;
  }
  void CloseRequested(const Controls::TWinControl* form) {
    if (form != nullptr) {
      // The form is the application's own; the sink takes it to ask whether it may close.
      FBackend.Sink().CloseRequested(*form);
    } else {
      FBackend.Sink().QuitRequested();
    }
    FWoken = true;
  }
  void KeyDown(EventLoop::TKey key, EventLoop::TShiftState shift) {
    FBackend.Sink().KeyDown(key, shift);
    FWoken = true;
  }
  void Mouse(const Controls::TWinControl& form, const EventLoop::TMouseEvent& event) {
    FBackend.Sink().Mouse(form, event);
    FWoken = true;
  }
  Menus::TMainMenu* MenuOf(const Controls::TWinControl& form) const {
    const auto found = FMenus.find(&form);
    return found != FMenus.end() ? found->second : nullptr;
  }
  // One of the bar's menus drops: its items as the program says they are now.
  void MenuDropping(const Controls::TWinControl& form, HMENU popup, int index);
  // The user chose the item of `command`: it runs, and what it changed is painted at once.
  void MenuChosen(const Controls::TWinControl& form, unsigned command) {
    Menus::TMenuItem* item = nullptr;
    if (Menus::TMainMenu* menu = MenuOf(form))
      item = menu->Items().FindCommand(command);
    if (item == nullptr && FPopup != nullptr && FPopupWindow == &form)
      item = FPopup->Items().FindCommand(command);
    FPopup = nullptr;
    FPopupWindow = nullptr;
    if (item != nullptr)
      item->Click();
    FWoken = true;
  }
  // The user gave a window another size: its drawing follows, and the form paints it afresh.
  // The sizes the backend itself gives a window are followed by the paint that gives them.
  void Resized(TWindow& window) {
    if (FPlacing || FCurrent != nullptr || window.Memory == nullptr || !window.FitToClient())
      return;
    const_cast<Controls::TWinControl*>(window.Form)->Invalidate();
    FWoken = true;
  }
  // The system's time or its time zone was set: the clock reads the zone again, and what
  // shows the time is drawn again at once.
  void TimeChanged() {
    SysUtils::TimeZoneChanged();
    FBackend.Sink().ClockStepped();
    FWoken = true;
  }

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  int TextAscent(const Graphics::TFontData& font) override;
  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override;

  TWin32Backend& FBackend;
  std::unordered_map<const Controls::TControl*, std::unique_ptr<TWindow>> FWindows;
  TPaintedPlaces FPainted;
  TFontCache FFonts;
  std::unordered_map<const Controls::TWinControl*, Menus::TMainMenu*> FMenus;
  // The popup menu whose choice is on its way to the window, until that command is heard.
  Menus::TPopupMenu* FPopup = nullptr;
  const Controls::TWinControl* FPopupWindow = nullptr;
  TWindow* FCurrent = nullptr;                     // the window being painted on
  const Controls::TWinControl* FActive = nullptr;  // the form that takes the keys
  bool FPlacing = false;     // a window is being made or given its form's place and size
  HDC FMeasureDC = nullptr;  // measures text outside a paint
  HWND FTimerWindow = nullptr;
  bool FWoken = false;
};

namespace {

// The keys that type no character, by their virtual-key codes, which the platform's codes are.
bool IsPlatformKey(WPARAM key) {
  constexpr WPARAM Keys[] = {VK_PRIOR, VK_NEXT, VK_END,    VK_HOME,   VK_LEFT, VK_UP,
                             VK_RIGHT, VK_DOWN, VK_INSERT, VK_DELETE, VK_F1};
  return std::find(std::begin(Keys), std::end(Keys), key) != std::end(Keys);
}

EventLoop::TShiftState ShiftNow() {
  EventLoop::TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0)
    shift |= EventLoop::ssShift;
  if (GetKeyState(VK_CONTROL) < 0)
    shift |= EventLoop::ssCtrl;
  if (GetKeyState(VK_MENU) < 0)
    shift |= EventLoop::ssAlt;
  return shift;
}

// A mouse message as the platform's event, at its point of the client area.
EventLoop::TMouseEvent MouseEventOf(UINT message, LPARAM lParam) {
  EventLoop::TMouseEvent event;
  event.X = static_cast<short>(LOWORD(lParam));
  event.Y = static_cast<short>(HIWORD(lParam));
  event.Shift = ShiftNow();
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      event.Action = EventLoop::TMouseAction::Down;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      event.Action = EventLoop::TMouseAction::Up;
      break;
    default:
      event.Action = EventLoop::TMouseAction::Move;
      break;
  }
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP)
    event.Button = EventLoop::TMouseButton::mbRight;
  if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP)
    event.Button = EventLoop::TMouseButton::mbMiddle;
  return event;
}

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<TWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  TraceMessage(hwnd, message, wParam);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // A held button keeps the mouse on its window, so a drag is the window's to the end.
      SetCapture(hwnd);
      if (window != nullptr)
        window->Desktop->Mouse(*window->Form, MouseEventOf(message, lParam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      ReleaseCapture();
      if (window != nullptr)
        window->Desktop->Mouse(*window->Form, MouseEventOf(message, lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (window != nullptr)
        window->Desktop->Mouse(*window->Form, MouseEventOf(message, lParam));
      return 0;
    case WM_MOUSEWHEEL:
      if (window != nullptr) {
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ScreenToClient(hwnd, &at);
        EventLoop::TMouseEvent event;
        event.Action = static_cast<short>(HIWORD(wParam)) > 0 ? EventLoop::TMouseAction::WheelUp
                                                              : EventLoop::TMouseAction::WheelDown;
        event.X = at.x;
        event.Y = at.y;
        event.Shift = ShiftNow();
        window->Desktop->Mouse(*window->Form, event);
      }
      return 0;
    case WM_KEYDOWN:
      if (window != nullptr && IsPlatformKey(wParam)) {
        window->Desktop->KeyDown(static_cast<EventLoop::TKey>(wParam), ShiftNow());
        return 0;
      }
      if (window != nullptr && wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0) {
        window->Desktop->KeyDown(EventLoop::vkTab, EventLoop::ssShift);
        return 0;
      }
      if (window != nullptr && wParam == VK_RETURN && GetKeyState(VK_SHIFT) < 0) {
        window->Desktop->KeyDown(EventLoop::vkReturn, ShiftNow());
        return 0;
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(hwnd, &paint);
      if (window != nullptr && window->Memory != nullptr) {
        const RECT& r = paint.rcPaint;
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, window->Memory, r.left, r.top,
               SRCCOPY);
      }
      ::EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_SIZE:
      if (window != nullptr)
        window->Desktop->Resized(*window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the bitmap covers the whole window
    case WM_CHAR:
      // Shift-Tab and Shift+Enter came as keys of their own.
      if ((wParam == '\t' || wParam == '\r') && GetKeyState(VK_SHIFT) < 0)
        return 0;
      if (window != nullptr && wParam < 0x80)
        window->Desktop->Key(static_cast<char>(wParam));
      return 0;
    case WM_INITMENUPOPUP:
      if (window != nullptr && HIWORD(lParam) == 0)
        window->Desktop->MenuDropping(*window->Form, reinterpret_cast<HMENU>(wParam),
                                      LOWORD(lParam));
      return 0;
    case WM_COMMAND:
      // A menu's item: no control sent it.
      if (window != nullptr && HIWORD(wParam) == 0 && lParam == 0) {
        window->Desktop->MenuChosen(*window->Form, LOWORD(wParam));
        return 0;
      }
      return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_TIMECHANGE:  // broadcast to top-level windows only, so it comes to the forms'
      if (window != nullptr)
        window->Desktop->TimeChanged();
      return 0;
    case WM_CLOSE:
      // Closing a form's window asks the application, which hides the form when it lets it
      // close, and may end its loop; the form stays its owner's.
      if (window != nullptr) {
        window->Desktop->CloseRequested(window->Form);
        if (!window->Form->Showing())
          ShowWindow(hwnd, SW_HIDE);
      }
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == WaitTimerId) {
    if (auto* woken = reinterpret_cast<bool*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA))) {
      *woken = true;
    }
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

TWin32Backend::TDesktop::TDesktop(TWin32Backend& backend) : FBackend(backend) {
  RegisterWindowClasses();
  FMeasureDC = CreateCompatibleDC(nullptr);
  HWND timer = CreateWindowExA(0, TimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (FMeasureDC == nullptr || timer == nullptr) {
    if (FMeasureDC != nullptr)
      DeleteDC(FMeasureDC);
    RaiseLastError("The message loop's window cannot be made");
  }
  SetWindowLongPtrA(timer, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&FWoken));
  FTimerWindow = timer;
  // A desktop that cannot show a window (no display to show it on) is refused here, once,
  // rather than at each paint of each form.
  HWND probe = CreateWindowExA(0, FormWindowClass, "", FormStyle, 0, 0, 1, 1, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (probe == nullptr) {
    DestroyWindow(FTimerWindow);
    DeleteDC(FMeasureDC);
    RaiseLastError("no window can be shown: there is no display to show it on");
  }
  DestroyWindow(probe);
}

TWin32Backend::TDesktop::~TDesktop() {
  TraceLine(nullptr, "the windows go", 0);
  FWindows.clear();
  DestroyWindow(FTimerWindow);
  DeleteDC(FMeasureDC);
}

namespace {

// A menu's item as the system's menu shows it: its caption (the system's `&` marks are the
// platform's), a tab, its key at the right.
std::string MenuText(const Menus::TMenuItem& item) {
  std::string text(item.Caption().View());
  if (!item.ShortCut().View().empty())
    text += "\t" + std::string(item.ShortCut().View());
  return text;
}

void FillMenu(HMENU menu, const Menus::TMenuItem& items) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  for (int i = 0; i < items.Count(); ++i) {
    const Menus::TMenuItem& item = items.Items(i);
    if (item.IsLine()) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const UINT flags = MF_STRING | (item.Enabled() ? MF_ENABLED : MF_GRAYED) |
                       (item.Checked() ? MF_CHECKED : MF_UNCHECKED);
    AppendMenuA(menu, flags, item.Command(), MenuText(item).c_str());
  }
}

// The bar: a menu that drops for each top item, filled as it drops.
HMENU BarOf(const Menus::TMainMenu& menu) {
  HMENU bar = CreateMenu();
  const Menus::TMenuItem& top = menu.Items();
  for (int i = 0; i < top.Count(); ++i) {
    HMENU popup = CreatePopupMenu();
    FillMenu(popup, top.Items(i));
    AppendMenuA(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                std::string(top.Items(i).Caption().View()).c_str());
  }
  return bar;
}

}  // namespace

void TWin32Backend::TDesktop::MenuDropping(const Controls::TWinControl& form, HMENU popup,
                                           int index) {
  Menus::TMainMenu* menu = MenuOf(form);
  if (menu == nullptr)
    return;
  menu->Opening();
  const Menus::TMenuItem& top = menu->Items();
  if (index >= 0 && index < top.Count())
    FillMenu(popup, top.Items(index));
}

std::optional<int> TWin32Backend::SetMenuBar(const Controls::TWinControl& window,
                                             Menus::TMainMenu* menu) {
  if (menu == nullptr)
    FDesktop->FMenus.erase(&window);
  else
    FDesktop->FMenus[&window] = menu;
  const auto shown = FDesktop->FWindows.find(&window);
  if (shown != FDesktop->FWindows.end()) {
    HMENU old = GetMenu(shown->second->Handle);
    SetMenu(shown->second->Handle, menu != nullptr ? BarOf(*menu) : nullptr);
    if (old != nullptr)
      DestroyMenu(old);
  }
  return GetSystemMetrics(SM_CYMENU);
}

bool TWin32Backend::PopupMenu(const Controls::TWinControl& window, Menus::TPopupMenu& menu,
                              Types::TPoint at) {
  const auto shown = FDesktop->FWindows.find(&window);
  if (shown == FDesktop->FWindows.end())
    return false;
  const HWND handle = shown->second->Handle;
  menu.Opening();
  HMENU popup = CreatePopupMenu();
  FillMenu(popup, menu.Items());
  POINT place{at.X, at.Y};
  ClientToScreen(handle, &place);
  // The system closes a popup menu only when its owner is the foreground window. The choice is
  // returned rather than sent, and posted to the window, so that it runs from the loop's wait
  // after whatever opened the menu has finished, as a bar's item does.
  SetForegroundWindow(handle);
  const UINT command = static_cast<UINT>(TrackPopupMenu(
      popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, place.x,
      place.y, 0, handle, nullptr));
  DestroyMenu(popup);
  if (command != 0) {
    FDesktop->FPopup = &menu;
    FDesktop->FPopupWindow = &window;
    PostMessageA(handle, WM_COMMAND, MAKEWPARAM(command, 0), 0);
  }
  return true;
}

TWindow& TWin32Backend::TDesktop::WindowFor(const Controls::TWinControl& form) {
  auto& slot = FWindows[&form];
  if (!slot) {
    auto window = std::make_unique<TWindow>();
    window->Desktop = this;
    window->Form = &form;
    const SIZE client = ClientSizeOf(form);
    RECT frame{0, 0, client.cx, client.cy};
    Menus::TMainMenu* menu = MenuOf(form);
    AdjustWindowRect(&frame, FormStyle, menu != nullptr);
    const Types::TPoint place = form.ScreenPlace();
    const TPlacing placing(FPlacing);
    window->Handle = CreateWindowExA(0, FormWindowClass, form.GetText().c_str(), FormStyle, place.X,
                                     place.Y, frame.right - frame.left, frame.bottom - frame.top,
                                     nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window->Handle == nullptr) {
      FWindows.erase(&form);
      RaiseLastError("The form's window cannot be made");
    }
    window->Placed = {place.X, place.Y, form.Width(), form.Height()};
    SetWindowLongPtrA(window->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
    if (menu != nullptr)
      SetMenu(window->Handle, BarOf(*menu));
    slot = std::move(window);
    slot->FitToClient();
    // A window shown later than the active form's does not take the keys from it: the form that
    // has the keys looks active from the start, whichever window is made first.
    if (FActive == nullptr || FActive == &form) {
      ShowWindow(slot->Handle, SW_SHOWNORMAL);
      SetForegroundWindow(slot->Handle);
    } else {
      ShowWindow(slot->Handle, SW_SHOWNOACTIVATE);
    }
  }
  return *slot;
}

namespace {

// The system's clipboard holds UTF-16 (CF_UNICODETEXT, from which it makes CF_TEXT for those who
// ask): each byte of the platform's text is its Windows-1252 character whatever code page the
// system runs in, and line ends and tabs stay as they are.
wchar_t WideOf(unsigned char byte) {
  return byte < 0x20 ? byte : static_cast<wchar_t>(SysUtils::TextGlyph(byte));
}

// The Windows-1252 byte for a UTF-16 unit, '?' for a character it has not.
char ByteOf(wchar_t c) {
  if (c < 0x80)
    return static_cast<char>(c);
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (SysUtils::TextGlyph(static_cast<unsigned char>(b)) == static_cast<char32_t>(c))
      return static_cast<char>(b);
  }
  return '?';
}

}  // namespace

TWin32Backend::TWin32Backend() : FDesktop(std::make_unique<TDesktop>(*this)) {}

bool TWin32Backend::SetClipboardText(std::string_view text) {
  if (OpenClipboard(FDesktop->FTimerWindow) == 0)
    return false;
  bool set = false;
  HGLOBAL memory = EmptyClipboard() != 0
                       ? GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))
                       : nullptr;
  if (memory != nullptr) {
    auto* wide = static_cast<wchar_t*>(GlobalLock(memory));
    for (std::size_t i = 0; i < text.size(); ++i)
      wide[i] = WideOf(static_cast<unsigned char>(text[i]));
    wide[text.size()] = 0;
    GlobalUnlock(memory);
    // The clipboard owns the memory once it took it.
    set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!set)
      GlobalFree(memory);
  }
  CloseClipboard();
  return set;
}

void TWin32Backend::ReadClipboardText(TClipboardReader reader) {
  std::optional<std::string> text;
  if (OpenClipboard(FDesktop->FTimerWindow) != 0) {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* wide = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (wide != nullptr) {
      text.emplace();
      for (; *wide != 0; ++wide) {
        // A character beyond the first plane is two units and one '?'.
        if (*wide >= 0xD800 && *wide < 0xDC00 && wide[1] >= 0xDC00 && wide[1] < 0xE000)
          ++wide;
        text->push_back(ByteOf(*wide));
      }
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  reader(std::move(text));
}

TWin32Backend::~TWin32Backend() = default;

Graphics::TSurface& TWin32Backend::Screen() {
  return *FDesktop;
}

void* TWin32Backend::WindowOf(const Controls::TWinControl& window) const {
  auto found = FDesktop->FWindows.find(&window);
  return found == FDesktop->FWindows.end() ? nullptr : found->second->Handle;
}

void* TWin32Backend::TimerWindow() const {
  return FDesktop->FTimerWindow;
}

// A control draws on its form's bitmap, kept inside its own bounds.
Graphics::TSurface& TWin32Backend::BeginPaint(const Controls::TControl& control) {
  const Controls::TWinControl* form = Controls::TopLevelWindow(control);
  if (form == nullptr)
    throw System::EInvalidOperation("A control is painted only on a form");
  TWindow& window = FDesktop->WindowFor(*form);
  if (&control == form) {
    SetWindowTextA(window.Handle, form->GetText().c_str());
    // The window follows the form's place and size when the program changes them; where the
    // user moved it, it stays.
    const Types::TRect bounds{form->ScreenPlace().X, form->ScreenPlace().Y, form->Width(),
                              form->Height()};
    if (bounds != window.Placed) {
      window.Placed = bounds;
      const SIZE client = ClientSizeOf(*form);
      RECT frame{0, 0, client.cx, client.cy};
      AdjustWindowRect(&frame, FormStyle, FDesktop->MenuOf(*form) != nullptr);
      const TPlacing placing(FDesktop->FPlacing);
      SetWindowPos(window.Handle, nullptr, bounds.Left, bounds.Top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    window.FitToClient();
  }
  window.SavedState = SaveDC(window.Memory);
  const Types::TRect bounds = control.ShownRect();
  IntersectClipRect(window.Memory, bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
  FDesktop->FCurrent = &window;
  return *FDesktop;
}

void TWin32Backend::EndPaint(const Controls::TControl& control) {
  TWindow* window = FDesktop->FCurrent;
  FDesktop->FCurrent = nullptr;
  if (window == nullptr)
    return;
  RestoreDC(window->Memory, window->SavedState);
  const Types::TRect now = control.ShownRect();
  RECT changed{now.Left, now.Top, now.Right, now.Bottom};
  InvalidateRect(window->Handle, &changed, FALSE);
  FDesktop->FPainted.Painted(control, now);
}

void TWin32Backend::Forget(const Controls::TControl& control) {
  FDesktop->FPainted.Forget(control);
  FDesktop->FWindows.erase(&control);  // a form's window goes with the form
  if (const auto* form = dynamic_cast<const Controls::TWinControl*>(&control))
    FDesktop->FMenus.erase(form);
}

Types::TRect TWin32Backend::WindowFrame() const {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRect(&frame, FormStyle, FALSE);
  return {-frame.left, -frame.top, frame.right, frame.bottom};
}

// The room for windows is the desktop's work area; each pixel is a step.
Controls::TScreenMetrics TWin32Backend::Metrics() const {
  RECT work{};
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) == 0)
    return {{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, {1, 1}};
  return {{work.right - work.left, work.bottom - work.top}, {1, 1}};
}

void TWin32Backend::ActiveWindowChanged(const Controls::TWinControl* form) {
  FDesktop->FActive = form;
  if (form == nullptr)
    return;
  auto found = FDesktop->FWindows.find(form);
  if (found != FDesktop->FWindows.end()) {
    SetForegroundWindow(found->second->Handle);
    SetActiveWindow(found->second->Handle);
  }
}

// What the round painted into the bitmaps reaches the screen now, not at the next message the
// queue happens to wait for: each window with a changed part is copied before the loop waits.
void TWin32Backend::EndFrame() {
  for (auto& [form, window] : FDesktop->FWindows) {
    if (window->Handle != nullptr && GetUpdateRect(window->Handle, nullptr, FALSE) != 0)
      UpdateWindow(window->Handle);
  }
}

void TWin32Backend::Wait(std::optional<std::int64_t> deadline) {
  FDesktop->Wait(deadline);
}

// Runs the system's message loop until the system timer set for `deadline` fires, or a window
// is closed. WM_PAINT is served inside, from the windows' bitmaps.
void TWin32Backend::TDesktop::Wait(std::optional<std::int64_t> deadline) {
  HWND timer = FTimerWindow;
  FWoken = false;
  if (deadline) {
    const std::int64_t delay =
        std::max<std::int64_t>(*deadline - SysUtils::Clock().MonotonicMs(), 0);
    const UINT ms =
        static_cast<UINT>(std::clamp<std::int64_t>(delay, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    if (SetTimer(timer, WaitTimerId, ms, nullptr) == 0) {
      RaiseLastError("Not enough timers available");
    }
  }
  MSG message;
  while (!FWoken) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      CloseRequested(nullptr);
      break;
    }
    if (got == -1)
      break;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (deadline)
    KillTimer(timer, WaitTimerId);
}

void TWin32Backend::TDesktop::FillRect(const Types::TRect& rect, Graphics::TColor color) {
  if (FCurrent == nullptr)
    return;
  HBRUSH brush = CreateSolidBrush(ToColorRef(color));
  if (brush == nullptr)
    RaiseLastError("The brush cannot be made");
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FillRect(FCurrent->Memory, &r, brush);
  DeleteObject(brush);
}

void TWin32Backend::TDesktop::TextOut(int x, int y, std::string_view text,
                                      const Graphics::TFontData& font) {
  if (FCurrent == nullptr)
    return;
  HDC dc = FCurrent->Memory;
  HGDIOBJ old = SelectObject(dc, FFonts.For(font));
  SetTextColor(dc, ToColorRef(font.Color));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
  SelectObject(dc, old);
}

// The picture's pixels, 0xRRGGBB in memory order, are a top-down 32-bit device-independent
// bitmap as they stand.
void TWin32Backend::TDesktop::StretchDraw(const Types::TRect& rect,
                                          const Graphics::TBitmap& picture) {
  if (FCurrent == nullptr)
    return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.Width();
  info.bmiHeader.biHeight = -picture.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetStretchBltMode(FCurrent->Memory, COLORONCOLOR);
  StretchDIBits(FCurrent->Memory, rect.Left, rect.Top, rect.Width(), rect.Height(), 0, 0,
                picture.Width(), picture.Height(), picture.Pixels().data(), &info, DIB_RGB_COLORS,
                SRCCOPY);
}

Types::TSize TWin32Backend::TDesktop::TextExtent(std::string_view text,
                                                 const Graphics::TFontData& font) {
  HDC dc = FCurrent != nullptr ? FCurrent->Memory : FMeasureDC;
  HGDIOBJ old = SelectObject(dc, FFonts.For(font));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

// The font's ascent as the system measures it: TextOut puts the text's top at y, so its
// baseline stands that far below.
int TWin32Backend::TDesktop::TextAscent(const Graphics::TFontData& font) {
  HDC dc = FCurrent != nullptr ? FCurrent->Memory : FMeasureDC;
  HGDIOBJ old = SelectObject(dc, FFonts.For(font));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  return static_cast<int>(metrics.tmAscent);
}

}  // namespace Backends
