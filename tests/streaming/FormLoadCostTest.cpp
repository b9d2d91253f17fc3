// What a form costs to load, counted, not timed: allocations a label, at two sizes ten times
// apart, so that a cost that grows with the form's size (a block per name, a table that
// grows one entry at a time) shows as more a label at the larger.
#include <string>

#include "StreamingFixture.hpp"
#include "vcl/Testing.hpp"

namespace {

// A label read is three blocks: the label (its font, canvas and handlers in place), its timer
// and its name. The half covers the tables that grow as they fill, and any block more a label
// is past it.
constexpr double MostAllocationsALabel = 3.5;

// A form of `labels` clocks, each with its name and, where `placed`, its place.
std::string LabelsForm(int labels, bool placed) {
  std::string text = "object Form1: TForm\n";
  for (int i = 1; i <= labels; ++i) {
    text += "  object Horolan" + std::to_string(i) + ": THorolan\n";
    if (placed)
      text +=
          "    Left = " + std::to_string(i % 600) + "\n    Top = " + std::to_string(i % 460) + "\n";
    text += "  end\n";
  }
  return text + "end\n";
}

// Allocations a label of reading a form of `labels` labels (the form's own few spread over them).
double AllocationsALabel(int labels, bool placed) {
  const std::string text = LabelsForm(labels, placed);
  const std::int64_t before = Testing::AllocationsMade();
  std::unique_ptr<Classes::TComponent> form(Streaming::ReadComponentText(text, "labels.dfm"));
  const std::int64_t after = Testing::AllocationsMade();
  EXPECT_EQ(form->ComponentCount(), labels);
  return static_cast<double>(after - before) / labels;
}

}  // namespace

TEST_F(StreamingTest, ALabelReadCostsAFewAllocationsWhateverTheFormsSize) {
  struct TCase {
    const char* Form;
    bool Placed;
  };
  for (const TCase& c : {TCase{"names", false}, TCase{"names and places", true}}) {
    SCOPED_TRACE(c.Form);
    const double small = AllocationsALabel(2000, c.Placed);
    const double large = AllocationsALabel(20000, c.Placed);
    EXPECT_LE(small, MostAllocationsALabel);
    EXPECT_LE(large, MostAllocationsALabel);
    // Linear: ten times the labels, no more allocations a label (a few tenths for the tables
    // that double as they fill, fewer a label at the larger).
    EXPECT_LE(large, small + 0.05);
  }
}
