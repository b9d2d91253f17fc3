// The start of a program made from forms, with no code of its own: it creates the first of its
// forms from the program's own resources and shows it live until the person quits: q, Esc,
// Ctrl-C, a signal, the end of the input, or closing the window.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "FormClasses.hpp"
#include "ProgramModule.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace FormProgram {

// The first form's resource name, which the build's form check writes for each program.
extern const char FirstForm[];

namespace {

std::unique_ptr<Forms::TForm> CreateForm(const TProgramModule& module, std::string_view name) {
  const auto data =
      System::FindResourceData(module.Instance(), System::TResourceType::RCData, name);
  if (!data)
    throw System::Exception("the program holds no form " + std::string(name));
  const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  std::unique_ptr<Classes::TComponent> root(
      Streaming::ReadComponentText(text, "form " + std::string(name)));
  if (auto* form = dynamic_cast<Forms::TForm*>(root.get())) {
    root.release();
    return std::unique_ptr<Forms::TForm>(form);
  }
  throw System::Exception("the program's form " + std::string(name) + " is not a form");
}

void QuitKeys(char key, const Forms::TLiveStatus& /*status*/) {
  if (key == 'q' || key == '\x1b')
    Forms::Application().Terminate();
}

// The program's file name for its messages, printable characters only.
std::string ProgramName(const char* argv0) {
  std::string_view path = argv0 != nullptr ? argv0 : "";
  const std::size_t slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  std::string name;
  for (char c : path) {
    if (c >= 0x20 && c < 0x7F)
      name.push_back(c);
  }
  return name.empty() ? "program" : name;
}

}  // namespace

}  // namespace FormProgram

int main(int argc, char** argv) {
  const std::string program = FormProgram::ProgramName(argc > 0 ? argv[0] : nullptr);
  // The one argument a program takes chooses its screen; by default a window where a display
  // can be reached, else the terminal.
  const std::string_view choice = argc == 2 ? std::string_view(argv[1]) : std::string_view();
  if (argc > 2 || (argc == 2 && choice != "--window" && choice != "--terminal")) {
    std::fprintf(stderr,
                 "usage: %s [--window | --terminal]\nshows its form until q, Esc or Ctrl-C (or "
                 "its window is closed): in a window where a display can be reached, otherwise "
                 "in the terminal\n",
                 program.c_str());
    return 2;
  }
  if (choice == "--window")
    Backends::ChooseScreen(Backends::TScreenChoice::Window);
  if (choice == "--terminal")
    Backends::ChooseScreen(Backends::TScreenChoice::Terminal);
  try {
    const FormProgram::TProgramModule module;
    FormProgram::RegisterFormClasses();
    std::unique_ptr<Forms::TForm> form = FormProgram::CreateForm(module, FormProgram::FirstForm);
    return Forms::RunLive(*form, "q quit", FormProgram::QuitKeys);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", SysUtils::ShownMessage(program).c_str(),
                 SysUtils::ShownMessage(error.what()).c_str());
    return 1;
  }
}
