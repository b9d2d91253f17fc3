// A command's output lines are shown line by line as SysUtils::ShownMessage shows each; lines of
// printable ASCII pass on uncopied, and the output must be the same whatever mix of the two.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ShownOutput.hpp"
#include "vcl/SysUtils.hpp"

namespace {

std::string EachLineShown(std::string_view lines) {
  std::string out;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    out += SysUtils::ShownMessage(lines.substr(0, end));
    if (end == std::string_view::npos)
      break;
    out += '\n';
    lines.remove_prefix(end + 1);
  }
  return out;
}

TEST(ShownOutput, LinesShowAsEachLineShownAloneWhateverTheirMix) {
  constexpr const char* Texts[] = {
      "",
      "one line without an end",
      "plain\nlines\n",
      "\n\n\n",
      "a tab\there\nthen plain\n",
      "plain\nan escape \x1b[2J\nplain again\nno end \x7f",
      "caf\xc3\xa9\nbyte \xe9 alone\r\nplain\n",
      "\x01\n\x02\n",
  };
  for (const char* text : Texts) {
    SCOPED_TRACE(SysUtils::ShownMessage(text));
    std::ostringstream out;
    Designer::WriteShownLines(out, text);
    EXPECT_EQ(out.str(), EachLineShown(text));
  }
}

}  // namespace
