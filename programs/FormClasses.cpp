#include "FormClasses.hpp"

#include "Horlan.hpp"
#include "vcl/Buttons.hpp"
#include "vcl/Classes.hpp"
#include "vcl/ExtCtrls.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"

namespace FormProgram {

// The form, the component, and the platform's controls that the designer's Standard page
// places: a program shows whatever the designer could put on its form.
void RegisterFormClasses() {
  for (const TypInfo::TClassInfo* info :
       {&Forms::TForm::ClassInfo, &Horlan::THorolan::ClassInfo, &StdCtrls::TLabel::ClassInfo,
        &ExtCtrls::TPanel::ClassInfo, &StdCtrls::TEdit::ClassInfo,
        &Buttons::TSpeedButton::ClassInfo}) {
    Classes::RegisterClass(*info);
  }
}

}  // namespace FormProgram
