// Checks a form program's forms at build time with the platform's own reader, and says which
// resource each of them becomes:
//
//   HorolanFormCheck LIST FIRST_FORM.cpp FORM...
//
// reads every FORM as the program reads it at start, with the same classes registered, and
// writes
//   LIST            one line "NAME PATH" a form, NAME being the form's class in capitals: the
//                   name of the form's resource inside the program (MakeResources --rcdata);
//   FIRST_FORM.cpp  the name of the first form's resource, for the program's start.
// A form that cannot be read is reported as FILE:LINE:COLUMN: REASON, and so is a second form
// of a class that another form has already: both would be the same resource. Nothing is written
// then, and what an earlier run wrote is removed, so that the build tries again.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FormClasses.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Streaming.hpp"

namespace {

namespace fs = std::filesystem;

class TCheckError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where the root object starts: the first character that is not blank.
std::string RootPosition(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  int line = 1;
  int column = 1;
  for (char c; in.get(c);) {
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++column;
    } else {
      break;
    }
  }
  return path.string() + ":" + std::to_string(line) + ":" + std::to_string(column);
}

// The resource name of a form: its class's name in capitals. Class names are identifiers, and
// the name goes into C++ source; anything else is refused rather than quoted.
std::string ResourceName(const fs::path& path, std::string_view className) {
  std::string name;
  for (char c : className) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '_')
      throw TCheckError(RootPosition(path) + ": the form's class name is not an identifier");
    name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return name;
}

struct TForm {
  std::string Resource;
  fs::path Path;
};

TForm CheckForm(const fs::path& path) {
  std::unique_ptr<Classes::TComponent> root;
  try {
    root.reset(Streaming::ReadComponentFile(path.string()));
  } catch (const std::exception& error) {
    throw TCheckError(error.what());  // the reader names the file, the line and the column
  }
  if (dynamic_cast<Forms::TForm*>(root.get()) == nullptr) {
    throw TCheckError(RootPosition(path) + ": expected a form at the top, found a " +
                      std::string(root->ClassName()));
  }
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  if (error || absolute.string().find('\n') != std::string::npos)
    throw TCheckError(path.string() + ": the path cannot be listed");
  return {ResourceName(path, root->ClassName()), absolute};
}

// Writes beside the target and renames it over: a build never finds half a file.
void Write(const fs::path& path, const std::string& text) {
  fs::path partial = path;
  partial += ".partial";
  std::ofstream out(partial, std::ios::binary);
  out << text;
  out.close();
  std::error_code error;
  if (out)
    fs::rename(partial, path, error);
  if (!out || error) {
    fs::remove(partial, error);
    throw TCheckError(path.string() + ": cannot be written");
  }
}

void Check(const fs::path& list, const fs::path& firstForm, const std::vector<fs::path>& paths) {
  FormProgram::RegisterFormClasses();
  std::vector<TForm> forms;
  std::map<std::string, fs::path> byResource;
  for (const fs::path& path : paths) {
    TForm form = CheckForm(path);
    if (const auto [at, added] = byResource.emplace(form.Resource, path); !added) {
      throw TCheckError(RootPosition(path) + ": this form's class is that of " +
                        at->second.string() + " already; a program holds one form of each " +
                        "class, as its resource is named after the class (" + form.Resource + ")");
    }
    forms.push_back(std::move(form));
  }
  std::string listing;
  for (const TForm& form : forms) listing += form.Resource + " " + form.Path.string() + "\n";
  Write(list, listing);
  Write(firstForm, "// Made by HorolanFormCheck from " + forms.front().Path.filename().string() +
                       ": the form that the program creates at start.\n"
                       "namespace FormProgram {\n"
                       "extern const char FirstForm[] = \"" +
                       forms.front().Resource + "\";\n}\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: HorolanFormCheck LIST FIRST_FORM.cpp FORM...\n", stderr);
    return 2;
  }
  const fs::path list = argv[1];
  const fs::path firstForm = argv[2];
  try {
    Check(list, firstForm, std::vector<fs::path>(argv + 3, argv + argc));
  } catch (const std::exception& error) {
    std::error_code ignored;
    fs::remove(list, ignored);
    fs::remove(firstForm, ignored);
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
