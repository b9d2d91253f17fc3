// The platform and the label as the Windows build runs them: the system clock, exceptions that
// cross from VCL30.dpl into a program, and the window backend with its GDI drawing and its
// system timer. Runs under wine; the window tests need a display (scripts/test-win32 starts one).
#include <windows.h>
#undef TextOut

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Horlan.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"
#include "vcl/Win32Backend.hpp"

namespace {

using namespace std::chrono_literals;

SysUtils::TDateTime At(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second = 0) {
  return SysUtils::EncodeDate(year, month, day) + SysUtils::EncodeTime(hour, minute, second, 0);
}

SysUtils::TDateTime FromSystemTime(const SYSTEMTIME& t) {
  return SysUtils::EncodeDate(t.wYear, t.wMonth, t.wDay) +
         SysUtils::EncodeTime(t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

TEST(Win32Clock, NowReadsTheSystemsLocalTime) {
  SYSTEMTIME before;
  GetLocalTime(&before);
  const SysUtils::TDateTime now = SysUtils::Now();
  SYSTEMTIME after;
  GetLocalTime(&after);
  EXPECT_GE(now, FromSystemTime(before));
  EXPECT_LE(now, FromSystemTime(after));
}

// An edit asked not to wait meets the form's lock, held by another program on the lock file
// beside the form, as EFileBusy at once, nothing changed; once it is let go the edit goes through.
TEST(Win32FormFile, AnEditThatDoesNotWaitMeetsAHeldLockAtOnce) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() /
                                          ("horolan-lock-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(directory);
  const std::string path = (directory / "clock.dfm").string();
  std::ofstream(path) << "start\n";
  const auto edit = [&] {
    Streaming::EditComponentFile(
        path, [](std::string_view) { return std::string("new\n"); }, Streaming::TLockWait::Try);
  };
  edit();  // makes the lock file
  const HANDLE lock =
      CreateFileA((directory / ".clock.dfm.lock").string().c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
  std::ofstream(path, std::ios::trunc) << "held\n";
  EXPECT_THROW(edit(), Streaming::EFileBusy);
  std::ifstream held(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(held), {}), "held\n");
  held.close();
  CloseHandle(lock);
  edit();
  std::ifstream after(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "new\n");
  after.close();
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

// The runtime lives in VCL30.dpl: an exception raised there unwinds through the label's
// constructor and reaches the program by its type, with nothing left on the form.
TEST(Win32Runtime, PlatformExceptionReachesTheProgramThroughTheLabel) {
  Forms::TForm form(nullptr);
  try {
    const Testing::TTimerShortage shortage;
    new Horlan::THorolan(&form);
    FAIL() << "the label was made without a timer";
  } catch (const System::EOutOfResources& error) {
    EXPECT_STREQ(error.what(), "Not enough timers available");
  }
  EXPECT_EQ(form.ComponentCount(), 0);
  auto* label = new Horlan::THorolan(&form);  // the next timer is there again
  EXPECT_EQ(form.ComponentCount(), 1);
  delete label;
}

TEST(Win32Headless, LabelPaintsItsCaption) {
  Testing::TManualClock clock(At(2027, 3, 5, 19, 5, 10));
  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
  Forms::TForm form(nullptr);
  auto* label = new Horlan::THorolan(&form);
  label->SetParent(&form);
  form.Show();
  clock.Advance(0ms);
  EXPECT_EQ(screen.LastText(*label), "5 March, 2027  07:05 pm");
  clock.Advance(60s);
  EXPECT_EQ(screen.LastText(*label), "5 March, 2027  07:06 pm");
}

// A form with one label on the window backend, on a clock that stands until moved.
class Win32WindowTest : public testing::Test {
 protected:
  Win32WindowTest() {
    if (std::getenv("DISPLAY") == nullptr)
      ADD_FAILURE() << "the window tests need a display";
    auto made = std::make_unique<Backends::TWin32Backend>();
    backend = made.get();
    Forms::Application().SetBackend(std::move(made));
    form.SetCaption("Clock");
    form.SetBounds(40, 40, 320, 120);
    label = new Testing::TCounted<Horlan::THorolan>(&form);
    label->SetParent(&form);
    label->SetBounds(10, 20, 200, 30);
    label->Font()->SetColor(Graphics::clRed);
    label->Font()->SetHeight(-16);
  }

  ~Win32WindowTest() override {
    delete label;
    Forms::Application().SetOnKey(nullptr);
    Forms::Application().SetBackend(std::make_unique<Backends::THeadlessBackend>());
  }

  HWND Window() const { return static_cast<HWND>(backend->WindowOf(form)); }

  // Serves the paints pending and puts them on screen.
  void Settle() {
    for (int round = 0; round < 8 && Forms::Application().ServePaints() > 0; ++round) {
    }
    if (Window() != nullptr)
      UpdateWindow(Window());
    GdiFlush();
  }

  // Which pixels in `rect` (window client coordinates) show `color`, row by row.
  std::vector<bool> PixelsOf(const RECT& rect, COLORREF color) const {
    HDC dc = GetDC(Window());
    std::vector<bool> pixels;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) pixels.push_back(GetPixel(dc, x, y) == color);
    }
    ReleaseDC(Window(), dc);
    return pixels;
  }
  int CountPixels(const RECT& rect, COLORREF color) const {
    const std::vector<bool> pixels = PixelsOf(rect, color);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), true));
  }

  RECT LabelRect() const {
    return {label->Left(), label->Top(), label->Left() + label->Width(),
            label->Top() + label->Height()};
  }

  // Delivers the next due tick through the system's timer message: the loop waits in
  // GetMessage until WM_TIMER, then ticks and paints.
  void HandleUntilPainted() {
    const int paints = Testing::PaintCount(*label);
    for (int round = 0; round < 20 && Testing::PaintCount(*label) == paints; ++round) {
      Forms::Application().HandleMessage();
    }
    Settle();
  }

  Testing::TManualClock clock{At(2027, 3, 5, 10, 41, 50)};
  Backends::TWin32Backend* backend = nullptr;
  Forms::TForm form{nullptr};
  Horlan::THorolan* label = nullptr;
};

// The system's clipboard both ways, in Unicode there: another program pastes the platform's
// Windows-1252 as its characters, and what it copies comes back with '?' for what 1252 has not.
TEST_F(Win32WindowTest, TheClipboardIsTheSystemsInUnicode) {
  ASSERT_TRUE(Forms::Screen().SetClipboardText("caf\xe9 \x80\tok\n"));
  ASSERT_NE(OpenClipboard(nullptr), 0);
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(data))), L"caf\u00e9 \u20ac\tok\n");
  GlobalUnlock(data);

  EmptyClipboard();
  constexpr wchar_t Copied[] = L"h\u00e9 \u2713";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof Copied);
  std::copy(std::begin(Copied), std::end(Copied), static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  std::optional<std::string> read;
  Forms::Screen().ReadClipboardText([&](std::optional<std::string> text) { read = text; });
  EXPECT_EQ(read, std::optional<std::string>("h\xe9 ?"));
}

TEST_F(Win32WindowTest, ShownFormGetsAWindowOfItsSizeAndCaption) {
  EXPECT_EQ(Window(), nullptr);
  form.Show();
  Settle();
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Window()));
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 120);
  char title[32] = {};
  GetWindowTextA(Window(), title, sizeof title);
  EXPECT_STREQ(title, "Clock");
}

// A form of any size gets a window no larger than a window can be, its drawing no larger than
// the screen, and its label is drawn as on any other form.
TEST_F(Win32WindowTest, AFormOfAnySizeCostsNoMoreThanTheScreen) {
  const SIZE sizes[] = {{100000, 100000}, {INT32_MAX, INT32_MAX}, {INT32_MAX, 120}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
    form.SetBounds(0, 0, size.cx, size.cy);
    ASSERT_NO_THROW({
      form.Show();
      Settle();
    });
    RECT client;
    GetClientRect(Window(), &client);
    EXPECT_LE(client.right, GetSystemMetrics(SM_CXMAXTRACK));
    EXPECT_LE(client.bottom, GetSystemMetrics(SM_CYMAXTRACK));
    EXPECT_GT(CountPixels(LabelRect(), RGB(255, 0, 0)), 0);
    form.Hide();
  }
  form.SetBounds(0, 0, -16, -100);
  EXPECT_NO_THROW({
    form.Show();
    Settle();
  });
}

// A window the user makes larger is drawn at its new size: the new part in the form's colour,
// the label again where it was.
TEST_F(Win32WindowTest, AWindowTheUserEnlargesIsDrawnAtItsNewSize) {
  form.Show();
  Settle();
  RECT frame{0, 0, 640, 240};
  AdjustWindowRect(&frame, GetWindowLongA(Window(), GWL_STYLE), FALSE);
  SetWindowPos(Window(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  Settle();
  const RECT added{400, 160, 640, 240};
  EXPECT_EQ(CountPixels(added, GetSysColor(COLOR_BTNFACE)), 240 * 80);
  EXPECT_GT(CountPixels(LabelRect(), RGB(255, 0, 0)), 50);
}

// GDI draws the caption in the label's font and colour, inside the label and nowhere else.
TEST_F(Win32WindowTest, LabelTextIsDrawnInItsFontInsideItsBounds) {
  form.Show();
  Settle();
  ASSERT_EQ(label->GetText(), "5 March, 2027  10:41 am");
  EXPECT_GT(CountPixels(LabelRect(), RGB(255, 0, 0)), 50);
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_EQ(CountPixels(client, RGB(255, 0, 0)), CountPixels(LabelRect(), RGB(255, 0, 0)));

  // A bigger font measures and draws bigger.
  const int small = label->Canvas()->TextExtent("10:41").cx;
  label->Font()->SetHeight(-24);
  EXPECT_GT(label->Canvas()->TextExtent("10:41").cx, small);
}

// The next minute arrives through SetTimer/WM_TIMER, and InvalidateRect/WM_PAINT shows it.
TEST_F(Win32WindowTest, SystemTimerBringsTheNextMinuteToTheScreen) {
  form.Show();
  Settle();
  const std::vector<bool> before = PixelsOf(LabelRect(), RGB(255, 0, 0));
  clock.Skip(30s);  // 10:42:20, and the label's tick is due
  HandleUntilPainted();
  EXPECT_EQ(label->GetText(), "5 March, 2027  10:42 am");
  const std::vector<bool> after = PixelsOf(LabelRect(), RGB(255, 0, 0));
  EXPECT_GT(std::count(after.begin(), after.end(), true), 50);
  EXPECT_NE(after, before);
}

// A key typed into the window reaches the key handler and ends the wait, so that what the
// handler changed is on screen without waiting for the next tick.
TEST_F(Win32WindowTest, KeyIsHandledAndItsChangeShownAtOnce) {
  form.Show();
  Settle();
  const std::vector<bool> before = PixelsOf(LabelRect(), RGB(255, 0, 0));
  Forms::Application().SetOnKey([&](char key) {
    if (key == 'h')
      label->SetTimeFmt24hr(true);
  });
  PostMessageA(Window(), WM_CHAR, 'h', 0);
  HandleUntilPainted();
  EXPECT_EQ(label->GetText(), "5 March, 2027  10:41");
  RECT client;
  GetClientRect(Window(), &client);
  EXPECT_NE(PixelsOf(client, RGB(255, 0, 0)), before);
  // The label shrank: nothing of " am" is left beside it.
  EXPECT_EQ(CountPixels(client, RGB(255, 0, 0)), CountPixels(LabelRect(), RGB(255, 0, 0)));
}

// The system's time-change message, sent when its clock or its time zone is set, ends the wait
// and shows the new local time without waiting for the next tick.
TEST_F(Win32WindowTest, ATimeChangeOfTheSystemShowsAtOnce) {
  form.Show();
  Settle();
  clock.SetWallTime(At(2027, 3, 5, 11, 5));
  PostMessageA(Window(), WM_TIMECHANGE, 0, 0);
  HandleUntilPainted();
  EXPECT_EQ(label->GetText(), "5 March, 2027  11:05 am");
}

TEST_F(Win32WindowTest, ClosingTheWindowEndsTheLoop) {
  form.Show();
  Settle();
  PostMessageA(Window(), WM_CLOSE, 0, 0);
  Forms::Application().Run();  // returns only once the window is closed
  EXPECT_TRUE(Forms::Application().Terminated());
  EXPECT_FALSE(IsWindowVisible(Window()));
}

// The mouse and the keys that type no character reach the form through the window's messages,
// at the point of the client area, and each ends the wait.
TEST_F(Win32WindowTest, TheMouseAndKeysThatTypeNothingReachTheForm) {
  form.Show();
  Settle();
  std::vector<std::string> heard;
  form.SetOnMouse([&](Controls::TControl&, const EventLoop::TMouseEvent& event) {
    heard.push_back("mouse " + std::to_string(static_cast<int>(event.Action)) + "@" +
                    std::to_string(event.X) + "," + std::to_string(event.Y));
  });
  form.SetOnKeyDown([&](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState) {
    heard.push_back("key " + std::to_string(key));
  });
  PostMessageA(Window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 90));
  PostMessageA(Window(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 100));
  PostMessageA(Window(), WM_LBUTTONUP, 0, MAKELPARAM(260, 100));
  PostMessageA(Window(), WM_KEYDOWN, VK_LEFT, 0);
  PostMessageA(Window(), WM_KEYDOWN, VK_DELETE, 0);
  for (int round = 0; round < 20 && heard.size() < 5; ++round) Forms::Application().HandleMessage();
  EXPECT_EQ(heard, (std::vector<std::string>{"mouse 0@250,90", "mouse 1@260,100", "mouse 2@260,100",
                                             "key 37", "key 46"}));
  form.SetOnMouse(nullptr);
  form.SetOnKeyDown(nullptr);
}

// Shift+Enter comes as a key of its own, which a list takes to add to what is chosen; a form
// that does not take it hears Enter, once. Enter alone types '\r' as before. A key that comes
// after each shows that what came before it was all handled.
TEST_F(Win32WindowTest, ShiftEnterComesAsAKeyOfItsOwn) {
  form.Show();
  Settle();
  std::vector<std::string> heard;
  form.SetOnKeyDown([&](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState shift) {
    heard.push_back("key " + std::to_string(key) + " " + std::to_string(shift));
  });
  form.SetOnKeyPress([&](Controls::TControl&, char& key) {
    heard.push_back("press " + std::to_string(static_cast<int>(key)));
  });
  const auto shiftHeld = [](bool held) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = held ? 0x80 : 0;
    SetKeyboardState(keys);
  };
  const auto enterThen = [&](WPARAM after, const std::string& heardAfter) {
    // The key down; the loop's translation of it posts its character as it is handled, and the
    // key after is posted behind that.
    PostMessageA(Window(), WM_KEYDOWN, VK_RETURN, 0);
    bool posted = false;
    for (int round = 0; round < 20 && (heard.empty() || heard.back() != heardAfter); ++round) {
      Forms::Application().HandleMessage();
      if (!posted)
        PostMessageA(Window(), WM_KEYDOWN, after, 0);
      posted = true;
    }
  };
  shiftHeld(true);
  enterThen(VK_LEFT, "key 37 1");
  shiftHeld(false);
  enterThen(VK_DELETE, "key 46 0");
  EXPECT_EQ(heard,
            (std::vector<std::string>{"key 13 1", "press 13", "key 37 1", "press 13", "key 46 0"}));
  form.SetOnKeyDown(nullptr);
  form.SetOnKeyPress(nullptr);
}

// A form placed on the screen by the program gets its window there.
TEST_F(Win32WindowTest, TheWindowStandsAtTheFormsScreenPlace) {
  form.PlaceOnScreen({200, 150});
  form.Show();
  Settle();
  RECT frame;
  GetWindowRect(Window(), &frame);
  EXPECT_EQ(frame.left, 200);
  EXPECT_EQ(frame.top, 150);
}

}  // namespace
