// A property whose write side takes another type than its field holds: this must not compile.
#include "vcl/Classes.hpp"

class TMismatched : public Classes::TComponent {
 public:
  using TComponent::TComponent;
  void SetFlag(int Value) { FFlag = Value != 0; }
  bool FFlag = false;
};

const TypInfo::TPropInfo MismatchedFlag =
    TypInfo::Property<&TMismatched::FFlag, &TMismatched::SetFlag>("Flag");
