/*
 * Keeps two process-wide lists, the registered classes and the palette pages that show them.
 * RegisterComponents feeds both, passing each class through RegisterClass before it goes on a
 * page; GetClass and FindClass look names up in the first list alone. Both lists hold pointers to
 * class infos rather than copies, so a module's classes have to be taken out before the module is
 * unloaded.
 */
#include <algorithm>
#include <string>

#include "vcl/Classes.hpp"
#include "vcl/Packages.hpp"
#include "vcl/SysUtils.hpp"

namespace Classes {

namespace {

// Built at the first call, so a class may be registered while other files' statics are still being
// initialised.
System::TList<const TypInfo::TClassInfo*>& Registered() {
  static System::TList<const TypInfo::TClassInfo*> classes;
  return classes;
}

System::TList<TPalettePage>& Pages() {
  static System::TList<TPalettePage> pages;
  return pages;
}

}  // namespace

void RegisterClass(const TypInfo::TClassInfo& info) {
  const TypInfo::TClassInfo* known = GetClass(info.ClassName);
  if (known == &info)
    return;
  // GetClass ignores ASCII case, so a second class named "tbutton" clashes with "TButton";
  // registering the same info again does nothing.
  if (known != nullptr) {
    throw EComponentError("A class named " + std::string(info.ClassName) +
                          " is already registered");
  }
  Registered().push_back(&info);
}

void UnRegisterClass(const TypInfo::TClassInfo& info) {
  std::erase(Registered(), &info);
}

const TypInfo::TClassInfo* GetClass(std::string_view className) {
  for (const TypInfo::TClassInfo* c : Registered()) {
    if (SysUtils::SameText(c->ClassName, className))
      return c;
  }
  return nullptr;
}

// A view of the live list, which a later registration or removal can leave stale.
std::span<const TypInfo::TClassInfo* const> RegisteredClasses() {
  return Registered();
}

const TypInfo::TClassInfo& FindClass(std::string_view className) {
  const TypInfo::TClassInfo* found = GetClass(className);
  if (found == nullptr)
    throw EClassNotFound("Class " + std::string(className) + " not found");
  return *found;
}

void RegisterComponents(const System::AnsiString& Page, const TComponentClass* ComponentClasses,
                        int highIndex) {
  if (Page.IsEmpty())
    throw EComponentError("A palette page needs a name");
  // highIndex is the last index, not a count: 2 reads three entries. All are checked before
  // anything changes, so a bad entry leaves both lists as they were.
  for (int i = 0; i <= highIndex; ++i) {
    const TypInfo::TClassInfo* info = ComponentClasses[i];
    if (info == nullptr || info->Create == nullptr) {
      throw EComponentError("Only component classes can be placed on the palette");
    }
  }
  auto& pages = Pages();
  auto page = std::find_if(pages.begin(), pages.end(),
                           [&](const TPalettePage& p) { return p.Name == Page; });
  if (page == pages.end())
    page = pages.insert(pages.end(), TPalettePage{Page, {}});
  try {
    for (int i = 0; i <= highIndex; ++i) {
      const TypInfo::TClassInfo* info = ComponentClasses[i];
      RegisterClass(*info);
      if (std::find(page->Classes.begin(), page->Classes.end(), info) == page->Classes.end()) {
        page->Classes.push_back(info);
      }
    }
  } catch (...) {
    // A page opened for classes that could not be registered does not stay behind empty.
    std::erase_if(pages, [](const TPalettePage& p) { return p.Classes.empty(); });
    // Classes handled before the failure stay registered and on the page.
    throw;
  }
}

const System::TList<TPalettePage>& PalettePages() {
  return Pages();
}

void UnRegisterComponent(const TypInfo::TClassInfo& info) {
  auto& pages = Pages();
  for (TPalettePage& page : pages) std::erase(page.Classes, &info);
  std::erase_if(pages, [](const TPalettePage& p) { return p.Classes.empty(); });
  UnRegisterClass(info);
}

// Allocates nothing: it runs while a library is closed, also when memory has run out.
void UnRegisterModuleClasses(const void* Module) {
  auto held = [&](const TypInfo::TClassInfo* c) { return System::ModuleOf(c) == Module; };
  auto& pages = Pages();
  for (TPalettePage& page : pages) std::erase_if(page.Classes, held);
  std::erase_if(pages, [](const TPalettePage& p) { return p.Classes.empty(); });
  std::erase_if(Registered(), held);
}

}  // namespace Classes
