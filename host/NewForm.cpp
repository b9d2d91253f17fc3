#include "NewForm.hpp"

#include <string_view>

#include "FormStore.hpp"

namespace Designer {

namespace {

// A new form is read from this text, so it is built exactly as a loaded form is.
constexpr std::string_view NewFormText =
    "object Form1: TForm\n"
    "  Width = 320\n"
    "  Height = 80\n"
    "  Caption = 'Clock'\n"
    "  object Horolan1: THorolan\n"
    "    Left = 8\n"
    "    Top = 8\n"
    "  end\n"
    "end\n";

}  // namespace

std::unique_ptr<Forms::TForm> NewForm() {
  return ReadFormToEdit(NewFormText, "the new form");
}

}  // namespace Designer
