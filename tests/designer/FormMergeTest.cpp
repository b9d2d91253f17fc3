/*
 * Merges two edited copies of one base form text and checks which lines survive, which disappear
 * and which places are reported as conflicts. The copies are made by replacing a piece of the
 * base, so each side differs only in what its case needs. The first test runs a table of such
 * pairs with no choices given. The second takes the key of a reported conflict, hands it back with
 * a side chosen, and checks that the choice stops counting once their value has changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormMerge.hpp"

namespace {

// A form of two labels in the writer's spelling, each line given as it differs from the base.
constexpr std::string_view Base =
    "object Form1: TForm\n"
    "  Caption = 'Clock'\n"
    "  object A: THorolan\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "  end\n"
    "  object B: THorolan\n"
    "    Left = 8\n"
    "    Top = 24\n"
    "  end\n"
    "end\n";

// Only the first match is replaced: `Top = 8` with its line end lands in A, as B has 24. A piece
// the text lacks fails the test here, and replace then throws std::out_of_range for the npos
// position, so a mistyped piece cannot pass as an unchanged side.
std::string With(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

std::string Without(std::string text, std::string_view from) {
  return With(std::move(text), from, "");
}

struct TMergeCase {
  const char* What;
  std::string Theirs;
  std::string Ours;
  std::vector<std::string> Kept;     // lines the merge keeps
  std::vector<std::string> Gone;     // lines it has not
  // Compared whole and in order, so an empty list demands a merge without conflicts, while an
  // empty Kept or Gone checks nothing.
  std::vector<std::string> Clashes;  // the conflicts' places
};

TEST(FormMerge, KeepsEachSidesChangesAndNamesWhatBothChanged) {
  const std::string base(Base);
  // Must repeat B's lines of Base exactly, indents and last line end included, since the removal
  // cases search for it as one piece.
  const std::string objectB = "  object B: THorolan\n    Left = 8\n    Top = 24\n  end\n";
  const TMergeCase cases[] = {
      {"other components",
       With(base, "    Top = 24", "    Top = 40"),
       With(base, "    Top = 8\n", "    Top = 16\n"),
       {"    Top = 40", "    Top = 16"},
       {"    Top = 24", "    Top = 8\n"},
       {}},
      {"other properties of one component",
       With(base, "    Left = 8\n    Top = 8", "    Left = 30\n    Top = 8"),
       With(base, "    Top = 8\n", "    Top = 12\n"),
       {"    Left = 30", "    Top = 12"},
       {},
       {}},
      {"the same change both ways",
       With(base, "'Clock'", "'Time'"),
       With(base, "'Clock'", "'Time'"),
       {"Caption = 'Time'"},
       {},
       {}},
      {"a component added by each",
       With(base, "end\nend\n", "end\n  object C: THorolan\n  end\nend\n"),
       With(base, "end\nend\n", "end\n  object D: THorolan\n  end\nend\n"),
       {"object C: THorolan", "object D: THorolan", "object B: THorolan"},
       {},
       {}},
      {"removed by them, unchanged here",
       Without(base, objectB),
       With(base, "'Clock'", "'Time'"),
       {"Caption = 'Time'"},
       {"object B"},
       {}},
      {"a property gone to its default there",
       Without(base, "    Left = 8\n    Top = 24\n"),
       With(base, "    Top = 8\n", "    Top = 16\n"),
       {"    Top = 16"},
       {"    Top = 24"},
       {}},
      {"one property changed both ways",
       With(base, "'Clock'", "'Theirs'"),
       With(base, "'Clock'", "'Ours'"),
       {},
       {},
       {"Form1.Caption"}},
      {"removed by them, changed here",
       Without(base, objectB),
       With(base, "    Top = 24", "    Top = 32"),
       {},
       {},
       {"B"}},
      {"a form renamed there",
       With(base, "object Form1", "object Main"),
       With(base, "    Top = 8\n", "    Top = 16\n"),
       {"object Main: TForm", "    Top = 16"},
       {},
       {}},
  };
  for (const TMergeCase& c : cases) {
    SCOPED_TRACE(c.What);
    const Designer::TMergeResult merged = Designer::MergeFormTexts(Base, c.Theirs, c.Ours);
    for (const std::string& line : c.Kept) EXPECT_THAT(merged.Text, testing::HasSubstr(line));
    for (const std::string& line : c.Gone)
      EXPECT_THAT(merged.Text, testing::Not(testing::HasSubstr(line)));
    std::vector<std::string> clashes;
    for (const Designer::TMergeConflict& conflict : merged.Conflicts)
      clashes.push_back(conflict.Where());
    EXPECT_EQ(clashes, c.Clashes);
  }
}

// A conflict shows both values; a choice settles it, and a new value on either side asks again.
TEST(FormMerge, AChoiceSettlesTheConflictItWasMadeFor) {
  const std::string theirs = With(std::string(Base), "'Clock'", "'Theirs'");
  const std::string ours = With(std::string(Base), "'Clock'", "'Ours'");
  const Designer::TMergeResult asked = Designer::MergeFormTexts(Base, theirs, ours);
  // Stops the test on a different count, as the lines below index the first conflict.
  ASSERT_EQ(asked.Conflicts.size(), 1u);
  EXPECT_EQ(Designer::DescribeConflict(asked.Conflicts[0]),
            "Form1.Caption: yours 'Ours', on disk 'Theirs'");
  // The same key is given with each side in turn, so the result must follow the side chosen and
  // not a fixed preference.
  for (const auto& [side, kept] : {std::pair{Designer::TMergeSide::Theirs, "'Theirs'"},
                                   std::pair{Designer::TMergeSide::Ours, "'Ours'"}}) {
    const Designer::TMergeResult chosen =
        Designer::MergeFormTexts(Base, theirs, ours, {{asked.Conflicts[0].Key(), side}});
    EXPECT_TRUE(chosen.Conflicts.empty());
    EXPECT_THAT(chosen.Text, testing::HasSubstr(std::string("Caption = ") + kept));
  }
  // The key still comes from 'Theirs' against 'Ours', but their text now says 'Later', so the old
  // choice must not settle it and one conflict is back.
  const Designer::TMergeResult again =
      Designer::MergeFormTexts(Base, With(theirs, "'Theirs'", "'Later'"), ours,
                               {{asked.Conflicts[0].Key(), Designer::TMergeSide::Theirs}});
  EXPECT_EQ(again.Conflicts.size(), 1u);
}

}  // namespace
