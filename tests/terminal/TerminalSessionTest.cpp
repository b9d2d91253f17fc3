#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "vcl/Backends.hpp"

namespace {

void Throw() {
  throw std::runtime_error("unexpected");
}
// No handler can be found past a noexcept function: the exception ends the process.
void ThrowUncaught() noexcept {
  Throw();
}

// A pseudo-terminal: the backend draws on its terminal side, the test reads the other.
class TerminalSession : public testing::Test {
 protected:
  void SetUp() override {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    ASSERT_EQ(tcgetattr(terminal, &before), 0);
  }
  void TearDown() override {
    close(terminal);
    close(master);
  }

  std::string Received() const {
    std::string all;
    char chunk[4096];
    for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;) {
      all.append(chunk, static_cast<std::size_t>(n));
    }
    return all;
  }
  bool AsBefore() const {
    termios now{};
    tcgetattr(terminal, &now);
    return now.c_lflag == before.c_lflag && now.c_iflag == before.c_iflag &&
           now.c_oflag == before.c_oflag && now.c_cflag == before.c_cflag;
  }

  int master = -1;
  int terminal = -1;
  termios before{};
};

TEST_F(TerminalSession, TakesTheTerminalRawOnTheAlternateScreenAndGivesItBack) {
  {
    Backends::TTerminalBackend backend(terminal, terminal);
    termios raw{};
    tcgetattr(terminal, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    const std::string entered = Received();
    EXPECT_NE(entered.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(entered.find("\x1b[?25l"), std::string::npos);
    // A paste marked as one, and Shift+Enter told apart from Enter.
    EXPECT_NE(entered.find("\x1b[?2004h"), std::string::npos);
    EXPECT_NE(entered.find("\x1b[>4;1m"), std::string::npos);
  }
  EXPECT_TRUE(AsBefore());
  const std::string left = Received();
  EXPECT_NE(left.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(left.find("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(left.find("\x1b[>4;0m"), std::string::npos);
}

// The ways out that skip destructors: the process dies, and the terminal is given back first.
// The dying child shares the terminal, so the test sees what it left behind.
TEST_F(TerminalSession, IsGivenBackWhenTheProcessDies) {
  struct TCase {
    const char* name;
    void (*die)();
  };
  const TCase cases[] = {
      {"an exception nobody catches", ThrowUncaught},
      {"a fatal signal", [] { raise(SIGSEGV); }},
      {"abort", [] { std::abort(); }},
  };
  GTEST_FLAG_SET(death_test_style, "fast");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          Backends::TTerminalBackend backend(terminal, terminal);
          c.die();
        },
        "");
    EXPECT_TRUE(AsBefore());
    const std::string left = Received();
    EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(left.find("\x1b[?2004l"), std::string::npos);
  }
}

}  // namespace
