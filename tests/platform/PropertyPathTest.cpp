/*
 * Checks how a dotted property path is followed from a live component: which object ends up
 * holding the last property, or which part stops the walk and with what message. A small component
 * publishes three properties in a class table that links to its ancestor's. Both tests run a table
 * of paths against a fresh holder, one reading the place returned, the other the EPropertyPath
 * thrown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vcl/Classes.hpp"
#include "vcl/Graphics.hpp"

namespace {

// A component with a font, a font-typed property that holds none, and an integer: every kind of
// part a dotted path meets.
class TFontHolder : public Classes::TComponent {
  VCL_CLASS_INFO

  explicit TFontHolder(Classes::TComponent* owner) : TComponent(owner) {}

  Graphics::TFont* Font() const { return FFont.get(); }
  // The tests resolve paths and write no value, so the setters can drop their argument.
  void SetFont(Graphics::TFont*) {}
  Graphics::TFont* Spare() const { return nullptr; }
  void SetSpare(Graphics::TFont*) {}
  int Left() const { return 0; }
  void SetLeft(int) {}

 private:
  static const TypInfo::TPropInfo Published[];
  // Font() hands out this one object on every call, so a test can compare the holder it gets back
  // by address.
  std::unique_ptr<Graphics::TFont> FFont = std::make_unique<Graphics::TFont>();
};

const TypInfo::TPropInfo TFontHolder::Published[] = {
    TypInfo::Property<&TFontHolder::Font, &TFontHolder::SetFont>("Font"),
    TypInfo::Property<&TFontHolder::Spare, &TFontHolder::SetSpare>("Spare"),
    TypInfo::Property<&TFontHolder::Left, &TFontHolder::SetLeft>("Left"),
};
// Name is not in Published; a path finds it through the link to TComponent::ClassInfo.
const TypInfo::TClassInfo TFontHolder::ClassInfo{
    "TFontHolder", "PropertyPathTest", &TComponent::ClassInfo,
    TypInfo::ConstructComponent<TFontHolder>, Published};

TEST(PropertyPath, EachPartLeadsToTheObjectThatHoldsTheNext) {
  TFontHolder holder(nullptr);
  struct TCase {
    std::string_view Path;
    System::TObject* Holder;
    std::string_view Prop;
  };
  const TCase cases[] = {
      {"Left", &holder, "Left"},
      {"Name", &holder, "Name"},  // an ancestor's
      {"Font", &holder, "Font"},  // an object-typed property as a whole
      {"Font.Color", holder.Font(), "Color"},
      {"font.SIZE", holder.Font(), "Size"},  // names compare as identifiers do
      {"Spare", &holder, "Spare"},           // holding nothing is no fault at the end
  };
  for (const TCase& c : cases) {
    const TypInfo::TPropertyPlace place = TypInfo::ResolvePropertyPath(holder, c.Path);
    EXPECT_EQ(place.Holder, c.Holder) << c.Path;
    // The next check reads through Prop, so a null one has to end the test here.
    ASSERT_NE(place.Prop, nullptr) << c.Path;
    EXPECT_EQ(place.Prop->Name, c.Prop) << c.Path;
  }
}

TEST(PropertyPath, APathThatNamesNoPropertySaysWhichPartAndWhy) {
  TFontHolder holder(nullptr);
  struct TCase {
    std::string_view Path;
    std::size_t Offset;
    std::string_view Message;
  };
  // The offset is where the part at fault starts, counted from the start of the path. In
  // "Font.Sise" the dot is at 4, so 'Sise' gives 5; "Font.Color.Red" also gives 5, since the walk
  // stops at Color before it looks for Red. The empty part after "Font." gives 5 too, the length
  // of the path.
  const TCase cases[] = {
      {"Lefft", 0,
       "expected a property of TFontHolder, found unknown property 'Lefft'; did you mean "
       "Left?"},
      {"Colour", 0, "expected a property of TFontHolder, found unknown property 'Colour'"},
      {"Font.Sise", 5,
       "expected a property of TFont, found unknown property 'Sise'; did you mean "
       "Size?"},
      {"Left.Size", 0, "expected an object-typed property before '.', found 'Left'"},
      {"Spare.Color", 0, "the property 'Spare' holds no object"},
      {"Font.Color.Red", 5, "expected an object-typed property before '.', found 'Color'"},
      {"", 0, "expected a property name, found ''"},
      {"Font.", 5, "expected a property name, found ''"},
      {"Font..Size", 5, "expected a property name, found ''"},
      {"Font.2", 5, "expected a property name, found '2'"},
      {".Font", 0, "expected a property name, found ''"},
  };
  for (const TCase& c : cases) {
    try {
      TypInfo::ResolvePropertyPath(holder, c.Path);
      ADD_FAILURE() << c.Path << " was resolved";
    } catch (const TypInfo::EPropertyPath& error) {
      EXPECT_EQ(error.Message(), c.Message) << c.Path;
      EXPECT_EQ(error.Offset(), c.Offset) << c.Path;
    }
  }
}

}  // namespace
