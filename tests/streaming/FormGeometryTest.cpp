// A stored form may hold any int in a place, any size that is not negative and any font height
// a font can have: the form reads, shows and paints with every one of them without overflow
// (the sanitizer build stops at the first); a value past them is refused as the file is read.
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
  // Each property with the least and the most it can be: a place anywhere an int reaches, a
  // size never negative, a font of 1 to 1638 points (2184 pixels).
  struct TRange {
    std::string Property;
    long long Least, Most;
  };
  const TRange ranges[] = {{"Left", INT_MIN, INT_MAX},
                           {"Top", INT_MIN, INT_MAX},
                           {"Width", 0, INT_MAX},
                           {"Height", 0, INT_MAX},
                           {"Font.Height", -2184, 2184}};
  const long long values[] = {INT_MIN, INT_MIN + 1, -2185, -2184, -40,         -16,
                              -1,      0,           2184,  2185,  INT_MAX - 1, INT_MAX};
  for (const std::string on : {"Form1", "Horolan1"}) {
    for (const auto& [property, least, most] : ranges) {
      if (on == "Form1" && property == "Font.Height")
        continue;  // a form's font is not published
      for (const long long value : values) {
        const std::string assignment = property + " = " + std::to_string(value);
        SCOPED_TRACE(on + "." + assignment);
        const std::string form = on == "Form1" ? "    " + assignment + "\n" : "";
        const std::string label = on == "Horolan1" ? "      " + assignment + "\n" : "";
        const std::string text = "object Form1: TForm\n" + form + "  object Horolan1: THorolan\n" +
                                 label + "  end\nend\n";
        if (value < least || value > most) {
          EXPECT_THROW(Read(text), Classes::EReadError);
          continue;
        }
        auto read = Read(text);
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
