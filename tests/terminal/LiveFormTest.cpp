#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Horlan.hpp"
#include "LiveForm.hpp"
#include "Pipe.hpp"
#include "vcl/Forms.hpp"

using testing::MatchesRegex;

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// On the real clock, with keys from a pipe and the log into another: the shown clock turns to
// the 24-hour form at `h`, `w` asks for a save, and the end of the input ends the run.
TEST(LiveForm, WithoutATerminalLogsTheClockAndTakesKeysUntilTheInputEnds) {
  Forms::TForm form(nullptr);
  auto* label = new Horlan::THorolan(&form);
  label->SetName("Clock1");
  label->SetParent(&form);
  TPipe input;
  TPipe output;
  input.Write("wh");
  input.CloseWrite();
  int saves = 0;

  const int status = Designer::RunWithClockKeys(
      form,
      [&] {
        ++saves;
        return std::string("saved");
      },
      input.ReadEnd, output.WriteEnd);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(label->TimeFmt24hr());
  const std::vector<std::string> lines = Lines(output.Drain());
  ASSERT_GE(lines.size(), 2u);
  // A minute may turn during the run and add a line; the first and the last tell.
  EXPECT_THAT(lines.front(),
              MatchesRegex("Clock1: [0-9]+ [A-Za-z]+, [0-9]+  [0-9][0-9]:[0-9][0-9] [ap]m"));
  EXPECT_THAT(lines.back(),
              MatchesRegex("Clock1: [0-9]+ [A-Za-z]+, [0-9]+  [0-9][0-9]:[0-9][0-9]"));
  EXPECT_FALSE(form.Showing());
}

}  // namespace
