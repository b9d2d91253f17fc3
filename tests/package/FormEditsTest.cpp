#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FormEdits.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Controls.hpp"

namespace {

using testing::HasSubstr;

// A form of the designer's with the package's classes at hand.
class FormEdits : public testing::Test {
 protected:
  FormEdits() { form.SetName("Form1"); }

  Designer::TLoadedPackage package{HOROLAN_PACKAGE};
  const TypInfo::TClassInfo& horolan = Classes::FindClass("THorolan");
  Forms::TForm form{nullptr};
};

TEST_F(FormEdits, ANewComponentTakesTheNextFreeNameAndAPlaceOfItsOwn) {
  auto& first = dynamic_cast<Controls::TControl&>(Designer::AddComponent(form, horolan));
  auto& second = dynamic_cast<Controls::TControl&>(Designer::AddComponent(form, horolan));
  EXPECT_EQ(first.Name(), "Horolan1");
  EXPECT_EQ(second.Name(), "Horolan2");
  EXPECT_EQ(first.Parent(), &form);
  EXPECT_EQ(first.Owner(), &form);
  const Types::TRect a = first.BoundsRect();
  const Types::TRect b = second.BoundsRect();
  EXPECT_FALSE(a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom)
      << "the second covers the first";
  // A number freed by a removal is the next one taken.
  delete &first;
  EXPECT_EQ(Designer::NextComponentName(form, horolan), "Horolan1");
}

TEST_F(FormEdits, ANameTakenOrNoIdentifierLeavesNothingOnTheForm) {
  Designer::AddComponent(form, horolan, "Clock");
  for (const char* name : {"Clock", "clock", "Form1", "2nd", "a.b"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(Designer::AddComponent(form, horolan, name), Classes::EComponentError);
    EXPECT_EQ(form.ComponentCount(), 1);
  }
  EXPECT_THROW(Designer::AddComponent(form, Controls::TControl::ClassInfo),
               Classes::EComponentError);
}

}  // namespace
