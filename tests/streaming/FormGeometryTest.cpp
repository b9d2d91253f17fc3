// A stored form may hold any int in a place or a size: the form reads, shows and paints with
// every one of them without overflow (the sanitizer build stops at the first), and a negative
// size draws as empty.
#include <gmock/gmock.h>

#include <climits>
#include <string>

#include "StreamingFixture.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Testing.hpp"

namespace {

class FormGeometryTest : public StreamingTest {
 protected:
  Testing::TManualClock clock{SysUtils::EncodeDate(2027, 3, 5) + SysUtils::EncodeTime(14, 7, 0, 0)};
  Backends::THeadlessBackend& screen = Testing::UseHeadlessScreen();
};

TEST_F(FormGeometryTest, AnyPlaceOrSizeAFormHoldsPaintsWithoutOverflow) {
  const std::string properties[] = {"Left", "Top", "Width", "Height", "Font.Height"};
  const long long values[] = {INT_MIN, INT_MIN + 1, -40, -16, -1, 0, INT_MAX - 1, INT_MAX};
  for (const std::string on : {"Form1", "Horolan1"}) {
    for (const std::string& property : properties) {
      if (on == "Form1" && property == "Font.Height")
        continue;  // a form's font is not published
      for (const long long value : values) {
        const std::string assignment = property + " = " + std::to_string(value);
        SCOPED_TRACE(on + "." + assignment);
        const std::string form = on == "Form1" ? "    " + assignment + "\n" : "";
        const std::string label = on == "Horolan1" ? "      " + assignment + "\n" : "";
        auto read = Read("object Form1: TForm\n" + form + "  object Horolan1: THorolan\n" + label +
                         "  end\nend\n");
        auto& shown = dynamic_cast<Forms::TForm&>(*read);
        shown.Show();
        for (int round = 0; round < 16 && Forms::Application().ServePaints() > 0; ++round) {
        }
        const auto& control = dynamic_cast<Controls::TControl&>(*shown.Components()[0]);
        EXPECT_THAT(screen.LastText(control), testing::HasSubstr("5 March, 2027"));
        for (const Controls::TControl* painted :
             {static_cast<const Controls::TControl*>(&shown), &control}) {
          for (const auto& op : screen.LastPaint(*painted)) {
            if (op.Kind == Backends::THeadlessBackend::TDrawOp::TKind::Fill) {
              EXPECT_GE(op.Rect.Width(), 0);
              EXPECT_GE(op.Rect.Height(), 0);
              // A negative size draws as empty (a label sizes itself to its text).
              if (painted->Width() < 0) {
                EXPECT_EQ(op.Rect.Width(), 0);
              }
              if (painted->Height() < 0) {
                EXPECT_EQ(op.Rect.Height(), 0);
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(FormGeometryTest, TheFontsSizeInPointsHoldsToTheRangeOfItsHeight) {
  Graphics::TFont font;
  font.SetSize(INT_MAX);
  EXPECT_EQ(font.Height(), INT_MIN);
  font.SetHeight(INT_MIN);
  EXPECT_EQ(font.Size(), 1610612736);  // 2^31 points at 72 of 96
  font.SetSize(-12);
  EXPECT_EQ(font.Height(), 16);
  EXPECT_EQ(font.Size(), -12);
}

}  // namespace
