#include <gtest/gtest.h>

#include <csignal>

#include "Horlan.hpp"
#include "Pipe.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/SysUtils.hpp"
#include "vcl/Testing.hpp"

using namespace std::chrono_literals;

namespace {

// A shown form with one clock, whose paints are logged into a pipe.
class TextLogBackend : public testing::Test {
 protected:
  TextLogBackend() {
    form.SetCaption("Clock");
    label = new Horlan::THorolan(&form);
    label->SetName("Clock1");
    label->SetParent(&form);
    auto backend = std::make_unique<Backends::TTextLogBackend>(input.ReadEnd, output.WriteEnd);
    log = backend.get();
    app.SetBackend(std::move(backend));
    form.Show();
    clock.Advance(0ms);
  }
  ~TextLogBackend() override { Testing::UseHeadlessScreen(); }

  Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5) +
                              SysUtils::EncodeTime(14, 7, 50, 0)};
  Forms::TApplication& app = Forms::Application();
  TPipe input;
  TPipe output;
  Forms::TForm form{nullptr};
  Horlan::THorolan* label = nullptr;
  Backends::TTextLogBackend* log = nullptr;
};

TEST_F(TextLogBackend, LogsALineEachTimeALabelsPaintedTextChanges) {
  // Ticks at 14:08:20 (stale: painted), 14:08:50 (current), 14:09:20 (stale: painted).
  clock.Advance(90s);
  // A paint that draws the same text again is no news.
  label->Invalidate();
  clock.Advance(0ms);
  label->SetTimeFmt24hr(true);
  clock.Advance(0ms);
  EXPECT_EQ(output.Drain(),
            "Clock1: 5 March, 2027  02:07 pm\n"
            "Clock1: 5 March, 2027  02:08 pm\n"
            "Clock1: 5 March, 2027  02:09 pm\n"
            "Clock1: 5 March, 2027  14:09\n");
}

// What a form holds is shown in the log, never written raw: a separator that clears the screen
// shows as the symbols of its characters.
TEST_F(TextLogBackend, ControlCharactersInALabelsTextShowInTheLog) {
  setenv("LC_ALL", "C.UTF-8", 1);
  output.Drain();
  label->SetTimeSep("\x1b[2J");
  clock.Advance(0ms);
  unsetenv("LC_ALL");
  EXPECT_EQ(output.Drain(), "Clock1: 5 March, 2027  02\u241B[2J07 pm\n");
}

TEST_F(TextLogBackend, KeysComeALineAtATimeAndTheEndOfTheInputEndsTheRun) {
  std::string keys;
  app.SetOnKey([&](char key) { keys += key; });
  input.Write("h\nd\r\n");
  log->Wait(std::nullopt);
  EXPECT_EQ(keys, "hd");
  EXPECT_FALSE(log->Quitting());
  input.CloseWrite();
  log->Wait(std::nullopt);
  EXPECT_TRUE(log->Quitting());
  EXPECT_EQ(log->QuitSignal(), 0);
  app.SetOnKey(nullptr);
}

TEST_F(TextLogBackend, SigtermEndsTheRun) {
  raise(SIGTERM);
  log->Wait(std::nullopt);
  EXPECT_TRUE(log->Quitting());
  EXPECT_EQ(log->QuitSignal(), SIGTERM);
}

}  // namespace
