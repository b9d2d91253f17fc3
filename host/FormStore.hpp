#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vcl/Forms.hpp"

namespace Designer {

// Reads a form from form file text; `name` names the text in error messages.
std::unique_ptr<Forms::TForm> ReadForm(std::string_view text, std::string_view name);
// Loads a form file; the file is only read.
std::unique_ptr<Forms::TForm> LoadForm(const std::string& path);
// One edit of a form file, read, changed and saved under the lock that every edit takes
// (Streaming::EditComponentFile): the form is read in the design state, as the components the
// designer adds to it will be, and `change` changes it; a change that throws saves nothing.
void EditForm(const std::string& path, const std::function<void(Forms::TForm&)>& change);
// Saves a new form; never takes the place of a file that is there.
void SaveNewForm(const std::string& path, const Forms::TForm& form);

// The form itself or a named component inside it; null when there is none.
Classes::TComponent* FindByName(Forms::TForm& form, std::string_view name);

}  // namespace Designer
