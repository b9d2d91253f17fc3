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
  if (argc > 1) {
    std::fprintf(stderr,
                 "usage: %s\nshows its form until q, Esc or Ctrl-C; it takes no arguments\n",
                 program.c_str());
    return 2;
  }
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
