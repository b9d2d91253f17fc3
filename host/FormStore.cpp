#include "FormStore.hpp"

#include "ClassSource.hpp"
#include "Command.hpp"
#include "vcl/Classes.hpp"
#include "vcl/Streaming.hpp"

namespace Designer {

namespace {

// Form files name the form's class and its components' classes; all must be registered.
void RegisterFormClasses() {
  Classes::RegisterClass(Forms::TForm::ClassInfo);
  LoadComponentClasses();
}

std::unique_ptr<Forms::TForm> AsForm(Classes::TComponent* root, std::string_view name) {
  std::unique_ptr<Classes::TComponent> owned(root);
  auto* form = dynamic_cast<Forms::TForm*>(root);
  if (form == nullptr) {
    throw TInputError(std::string(name) + ": expected a form at the top, found a " +
                      std::string(root->ClassName()));
  }
  owned.release();
  return std::unique_ptr<Forms::TForm>(form);
}

Classes::TComponent* FindInside(Classes::TComponent& owner, std::string_view name) {
  if (Classes::TComponent* found = owner.FindComponent(name))
    return found;
  for (Classes::TComponent* child : owner.Components()) {
    if (Classes::TComponent* found = FindInside(*child, name))
      return found;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Forms::TForm> ReadForm(std::string_view text, std::string_view name) {
  RegisterFormClasses();
  return AsForm(Streaming::ReadComponentText(text, name), name);
}

std::unique_ptr<Forms::TForm> LoadForm(const std::string& path) {
  RegisterFormClasses();
  return AsForm(Streaming::ReadComponentFile(path), path);
}

void EditForm(const std::string& path, const std::function<void(Forms::TForm&)>& change) {
  Streaming::EditComponentFile(path, [&](std::string_view text) {
    std::unique_ptr<Forms::TForm> form = ReadForm(text, path);
    form->SetDesigning(true);
    change(*form);
    return Streaming::WriteComponentText(*form);
  });
}

void SaveNewForm(const std::string& path, const Forms::TForm& form) {
  Streaming::CreateComponentFile(path, form);
}

Classes::TComponent* FindByName(Forms::TForm& form, std::string_view name) {
  if (form.Name() == name)
    return &form;
  return FindInside(form, name);
}

}  // namespace Designer
