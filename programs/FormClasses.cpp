#include "FormClasses.hpp"

#include "Horlan.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Forms.hpp"

namespace FormProgram {

void RegisterFormClasses() {
  Classes::RegisterClass(Forms::TForm::ClassInfo);
  Classes::RegisterClass(Horlan::THorolan::ClassInfo);
}

}  // namespace FormProgram
