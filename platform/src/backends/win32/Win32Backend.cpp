#include "vcl/Win32Backend.hpp"

#include <windows.h>
// The surface's own TextOut, not the system's macro of that name.
#undef TextOut

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.hpp"
#include "vcl/Forms.hpp"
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

const Forms::TForm* FormOf(const Controls::TControl& control) {
  const Controls::TControl* top = &control;
  while (top->Parent() != nullptr) top = top->Parent();
  return dynamic_cast<const Forms::TForm*>(top);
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

}  // namespace

// A form's window and the bitmap that keeps what its paints drew, from which WM_PAINT copies.
struct TWin32Backend::TWindow {
  TWin32Backend* Backend = nullptr;
  const Forms::TForm* Form = nullptr;
  HWND Handle = nullptr;
  HDC Memory = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  int SavedState = 0;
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
      DestroyWindow(Handle);
    }
  }

  // The backing bitmap follows the form's size; its first content is the window colour.
  void FitBitmap(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (Bitmap != nullptr && width == Width && height == Height)
      return;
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
  }
};

// One GDI font for each font the controls draw with.
struct TWin32Backend::TFontCache {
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

namespace {

LRESULT CALLBACK FormWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* window = reinterpret_cast<TWin32Backend::TWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (message) {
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
    case WM_ERASEBKGND:
      return 1;  // the bitmap covers the whole window
    case WM_CHAR:
      if (window != nullptr && wParam < 0x80)
        window->Backend->Key(static_cast<char>(wParam));
      return 0;
    case WM_CLOSE:
      // Closing a form's window ends the application's loop; the form itself stays its owner's.
      Forms::Application().Terminate();
      ShowWindow(hwnd, SW_HIDE);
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

TWin32Backend::TWin32Backend() : FFonts(std::make_unique<TFontCache>()) {
  RegisterWindowClasses();
  FMeasureDC = CreateCompatibleDC(nullptr);
  HWND timer = CreateWindowExA(0, TimerWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (FMeasureDC == nullptr || timer == nullptr) {
    if (FMeasureDC != nullptr)
      DeleteDC(static_cast<HDC>(FMeasureDC));
    RaiseLastError("The message loop's window cannot be made");
  }
  SetWindowLongPtrA(timer, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&FWoken));
  FTimerWindow = timer;
}

TWin32Backend::~TWin32Backend() {
  FWindows.clear();
  DestroyWindow(static_cast<HWND>(FTimerWindow));
  DeleteDC(static_cast<HDC>(FMeasureDC));
}

void* TWin32Backend::WindowOf(const Forms::TForm& form) const {
  auto found = FWindows.find(&form);
  return found == FWindows.end() ? nullptr : found->second->Handle;
}

void* TWin32Backend::TimerWindow() const {
  return FTimerWindow;
}

TWin32Backend::TWindow& TWin32Backend::WindowFor(const Forms::TForm& form) {
  auto& slot = FWindows[&form];
  if (!slot) {
    auto window = std::make_unique<TWindow>();
    window->Backend = this;
    window->Form = &form;
    RECT frame{0, 0, form.Width(), form.Height()};
    AdjustWindowRect(&frame, FormStyle, FALSE);
    window->Handle =
        CreateWindowExA(0, FormWindowClass, form.Caption().c_str(), FormStyle, form.Left(),
                        form.Top(), frame.right - frame.left, frame.bottom - frame.top, nullptr,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window->Handle == nullptr) {
      FWindows.erase(&form);
      RaiseLastError("The form's window cannot be made");
    }
    SetWindowLongPtrA(window->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window.get()));
    slot = std::move(window);
    slot->FitBitmap(form.Width(), form.Height());
    ShowWindow(slot->Handle, SW_SHOWNORMAL);
  }
  return *slot;
}

// A control draws on its form's bitmap, kept inside its own bounds.
Graphics::TSurface& TWin32Backend::BeginPaint(const Controls::TControl& control) {
  const Forms::TForm* form = FormOf(control);
  if (form == nullptr)
    throw System::EInvalidOperation("A control is painted only on a form");
  TWindow& window = WindowFor(*form);
  if (&control == form) {
    window.FitBitmap(form->Width(), form->Height());
    SetWindowTextA(window.Handle, form->Caption().c_str());
  }
  window.SavedState = SaveDC(window.Memory);
  const Types::TPoint origin = control.ClientOrigin();
  IntersectClipRect(window.Memory, origin.X, origin.Y, origin.X + control.Width(),
                    origin.Y + control.Height());
  FCurrent = &window;
  return *this;
}

void TWin32Backend::EndPaint(const Controls::TControl& control) {
  TWindow* window = FCurrent;
  FCurrent = nullptr;
  if (window == nullptr)
    return;
  RestoreDC(window->Memory, window->SavedState);
  const Types::TPoint origin = control.ClientOrigin();
  RECT changed{origin.X, origin.Y, origin.X + control.Width(), origin.Y + control.Height()};
  InvalidateRect(window->Handle, &changed, FALSE);
  // A container's paint covers its controls on the shared bitmap; they draw again over it.
  if (auto* container = dynamic_cast<const Controls::TWinControl*>(&control)) {
    for (Controls::TControl* child : container->Controls()) child->Invalidate();
  }
  // A control that moved or shrank leaves pixels behind, which its parent paints over.
  const Types::TRect now{origin.X, origin.Y, origin.X + control.Width(),
                         origin.Y + control.Height()};
  auto [last, first] = FPainted.try_emplace(&control, now);
  if (!first && last->second != now) {
    const Types::TRect before = last->second;
    last->second = now;
    const bool covered = now.Left <= before.Left && now.Top <= before.Top &&
                         now.Right >= before.Right && now.Bottom >= before.Bottom;
    if (!covered && control.Parent() != nullptr)
      control.Parent()->Invalidate();
  }
}

void TWin32Backend::Forget(const Controls::TControl& control) {
  FPainted.erase(&control);
  if (auto* form = dynamic_cast<const Forms::TForm*>(&control))
    FWindows.erase(form);
}

// Runs the system's message loop until the system timer set for `deadline` fires, or a window
// is closed. WM_PAINT is served inside, from the windows' bitmaps.
void TWin32Backend::Wait(std::optional<std::int64_t> deadline) {
  HWND timer = static_cast<HWND>(FTimerWindow);
  FWoken = false;
  if (deadline) {
    const std::int64_t delay =
        std::max<std::int64_t>(*deadline - Platform::Clock().MonotonicMs(), 0);
    const UINT ms =
        static_cast<UINT>(std::clamp<std::int64_t>(delay, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    if (SetTimer(timer, WaitTimerId, ms, nullptr) == 0) {
      RaiseLastError("Not enough timers available");
    }
  }
  MSG message;
  while (!FWoken && !Forms::Application().Terminated()) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      Forms::Application().Terminate();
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

void TWin32Backend::FillRect(const Types::TRect& rect, Graphics::TColor color) {
  if (FCurrent == nullptr)
    return;
  HBRUSH brush = CreateSolidBrush(ToColorRef(color));
  if (brush == nullptr)
    RaiseLastError("The brush cannot be made");
  RECT r{rect.Left, rect.Top, rect.Right, rect.Bottom};
  ::FillRect(FCurrent->Memory, &r, brush);
  DeleteObject(brush);
}

void TWin32Backend::TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) {
  if (FCurrent == nullptr)
    return;
  HDC dc = FCurrent->Memory;
  HGDIOBJ old = SelectObject(dc, FFonts->For(font));
  SetTextColor(dc, ToColorRef(font.Color));
  SetBkMode(dc, TRANSPARENT);
  TextOutA(dc, x, y, text.data(), static_cast<int>(text.size()));
  SelectObject(dc, old);
}

Types::TSize TWin32Backend::TextExtent(std::string_view text, const Graphics::TFontData& font) {
  HDC dc = FCurrent != nullptr ? FCurrent->Memory : static_cast<HDC>(FMeasureDC);
  HGDIOBJ old = SelectObject(dc, FFonts->For(font));
  SIZE size{};
  GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

}  // namespace Backends
