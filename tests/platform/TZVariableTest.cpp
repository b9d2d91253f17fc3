/*
 * Checks that a TTZVariable reports each change of TZ's value once and ignores other variables and
 * rewrites of the same value. The fixture saves the process's own TZ and puts it back afterwards.
 * The cases share one watcher and start from the environment the previous case left, so their
 * order matters.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "core/TZVariable.hpp"

namespace {

// Every way a program changes its environment, and whether TZ's value changed with it.
class TZVariable : public testing::Test {
 protected:
  TZVariable() {
    // A null result means TZ was unset, which is kept apart from an empty value. The text is
    // copied because later changes to the environment may invalidate the pointer.
    const char* saved = std::getenv("TZ");
    FHadZone = saved != nullptr;
    if (FHadZone)
      FSavedZone = saved;
  }
  ~TZVariable() override {
    unsetenv("HOROLAN_OTHER");
    if (FHadZone) {
      setenv("TZ", FSavedZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
  }

  bool FHadZone = false;
  std::string FSavedZone;
};

}  // namespace

TEST_F(TZVariable, EveryChangeOfTheValueIsSeenAndNothingElse) {
  static char placed[] = "TZ=XXX-3";  // putenv keeps this very text
  unsetenv("TZ");
  Platform::TTZVariable watch;
  EXPECT_FALSE(watch.Changed());  // unset, as before the first call
  // In the case that writes in place, placed + 3 skips "TZ=", so XXX-3 becomes YYY-3 at the same
  // address: comparing pointers alone would miss it.
  const struct {
    const char* what;
    std::function<void()> change;
    bool changed;
  } cases[] = {
      {"set", [] { setenv("TZ", "UTC0", 1); }, true},
      {"nothing done", [] {}, false},
      {"set to the same value", [] { setenv("TZ", "UTC0", 1); }, false},
      {"another variable added", [] { setenv("HOROLAN_OTHER", "1", 1); }, false},
      {"another variable taken out", [] { unsetenv("HOROLAN_OTHER"); }, false},
      {"set to another value", [] { setenv("TZ", "XXX-9", 1); }, true},
      {"unset", [] { unsetenv("TZ"); }, true},
      {"another variable added while unset", [] { setenv("HOROLAN_OTHER", "1", 1); }, false},
      {"another taken out and TZ added in its stead",
       [] {
         unsetenv("HOROLAN_OTHER");
         setenv("TZ", "XXX-9", 1);
       },
       true},
      {"put in by putenv", [] { putenv(placed); }, true},
      {"that text written over in place", [] { std::memcpy(placed + 3, "YYY", 3); }, true},
      {"back to a value seen before", [] { setenv("TZ", "XXX-9", 1); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(watch.Changed(), c.changed);
    EXPECT_FALSE(watch.Changed());  // told once
  }
}
