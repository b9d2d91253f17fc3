#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "vcl/Forms.hpp"

namespace Designer {

// Reads a form from form file text; `name` names the text in error messages.
std::unique_ptr<Forms::TForm> ReadForm(std::string_view text, std::string_view name);
// Loads a form file; the file is only read.
std::unique_ptr<Forms::TForm> LoadForm(const std::string& path);
// Loads a form file to be edited: the form and its components are in the design state, as the
// components the designer adds to it will be.
std::unique_ptr<Forms::TForm> LoadFormToEdit(const std::string& path);
// Saves a form; a failed save leaves the previous file whole.
void SaveForm(const std::string& path, const Forms::TForm& form);

// The form itself or a named component inside it; null when there is none.
Classes::TComponent* FindByName(Forms::TForm& form, std::string_view name);

}  // namespace Designer
