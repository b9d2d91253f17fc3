#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FormEdits.hpp"
#include "LoadedPackage.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Controls.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/StdCtrls.hpp"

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

// Inside a panel: owned by it and standing on it, placed free of its other controls in the
// panel's own pixels, named uniquely across the whole form; a caption of nothing shows the name.
TEST_F(FormEdits, AComponentAddedToAPanelStandsInItAndItsNameIsTheFormsOwn) {
  const Designer::TLoadedPackage standard{HOROLAN_STANDARD_PACKAGE};
  auto& panel =
      dynamic_cast<ExtCtrls::TPanel&>(Designer::AddComponent(form, Classes::FindClass("TPanel")));
  EXPECT_EQ(panel.Caption(), "Panel1");
  panel.SetBounds(100, 100, 200, 100);
  Controls::TWinControl& found = Designer::ContainerNamed(form, "panel1");
  ASSERT_EQ(&found, &panel);
  auto& first =
      dynamic_cast<Controls::TControl&>(Designer::AddComponent(form, horolan, {}, &panel));
  auto& second =
      dynamic_cast<Controls::TControl&>(Designer::AddComponent(form, horolan, {}, &panel));
  EXPECT_EQ(first.Owner(), &panel);
  EXPECT_EQ(first.Parent(), &panel);
  EXPECT_EQ((Types::TPoint{first.Left(), first.Top()}), (Types::TPoint{8, 8}));
  EXPECT_FALSE(Types::Intersects(first.BoundsRect(), second.BoundsRect()));
  // A name inside the panel is taken on the whole form.
  EXPECT_EQ(Designer::NextComponentName(form, horolan), "Horolan3");
  EXPECT_THROW(Designer::AddComponent(form, horolan, "horolan1"), Classes::EComponentError);
  // Only a control that holds controls takes them.
  EXPECT_THROW(Designer::ContainerNamed(form, "Horolan1"), Classes::EComponentError);
  EXPECT_THROW(Designer::ContainerNamed(form, "Nothing"), Classes::EComponentError);
  auto& label =
      dynamic_cast<StdCtrls::TLabel&>(Designer::AddComponent(form, Classes::FindClass("TLabel")));
  EXPECT_EQ(label.Caption(), "Label1");
  EXPECT_GT(label.Width(), 0);
  // The platform's classes go before the package that registered them does.
  form.DestroyComponents();
}

}  // namespace
