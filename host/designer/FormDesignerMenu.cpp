// The designer's menus: the rows they show and the commands they run, which are those of the
// designer's keys, run as the keys run them.
#include <filesystem>

#include "ControlKeys.hpp"
#include "FormDesigner.hpp"

namespace Designer {

namespace {

using namespace ControlKeys;

// A path as a caption: `&` doubled, so that it marks no access key; `&N` before it, so that its
// place in the list is its key.
std::string RecentCaption(std::size_t index, const std::string& path) {
  std::string caption = index < 9 ? "&" + std::to_string(index + 1) + " " : "  ";
  for (char c : ShownFileName(path)) {
    caption += c;
    if (c == '&')
      caption += '&';
  }
  return caption;
}

std::string Absolute(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

std::vector<TMenuRow> TFormDesigner::MenuRows() {
  auto chosen = [this] { return &FSession.Selected() != &FSession.Form(); };
  std::vector<TMenuRow> rows = {
      {"&File", "&New...", "",
       [this] {
         if (FQuestion == TQuestion::Recovery) {
           RemindRecovery();
           return;
         }
         FInspector->CancelEdit();
         FQuestion = TQuestion::SaveAs;
         FNamingNew = true;
         FFileName.clear();
         Status("new form: _  (Enter makes it, Esc leaves)");
       },
       nullptr},
      {"&File", "&Open...", "", [this] { ShowOpenWindow(); }, nullptr},
      {"&File", "&Save", "Ctrl-S", [this] { RunKey(CtrlS); }, nullptr},
      {"&File", "Save &As...", "Ctrl-W", [this] { RunKey(CtrlW); }, nullptr},
      {"&File", "&Revert", "Ctrl-R", [this] { RunKey(CtrlR); },
       [this] {
         std::error_code error;
         return std::filesystem::exists(FSession.Path(), error);
       }},
  };
  if (FRecent != nullptr) {
    const std::vector<std::string> recent = FRecent->Read();
    if (!recent.empty())
      rows.push_back({"&File", "-", "", nullptr, [] { return false; }});
    const std::string current = Absolute(FSession.Path());
    for (std::size_t i = 0; i < recent.size(); ++i) {
      const std::string path = recent[i];
      rows.push_back({"&File", RecentCaption(i, path), "", [this, path] { OpenForm(path); },
                      [path, current] { return path != current; }});
    }
  }
  const std::vector<TMenuRow> rest = {
      {"&File", "-", "", nullptr, [] { return false; }},
      {"&File", "&Quit", "Ctrl-Q", [this] { RunKey(CtrlQ); }, nullptr},
      {"&Edit", "&Undo", "Ctrl-Z", [this] { RunKey(CtrlZ); }, [this] { return FSession.CanUndo(); },
       true},
      {"&Edit", "&Redo", "Ctrl-Y", [this] { RunKey(CtrlY); }, [this] { return FSession.CanRedo(); },
       true},
      {"&Edit", "-", "", nullptr, [] { return false; }, true},
      {"&Edit", "Cu&t", "Ctrl-X", [this] { RunKey(CtrlX); }, chosen, true},
      {"&Edit", "&Copy", "Ctrl-C", [this] { RunKey(CtrlC); }, chosen, true},
      {"&Edit", "&Paste", "Ctrl-V", [this] { RunKey(CtrlV); }, nullptr, true},
      {"&Edit", "Dupl&icate", "Ctrl-D", [this] { RunKey(CtrlD); }, chosen, true},
      {"&Edit", "&Delete", "Del", [this] { RunKeyDown(EventLoop::vkDelete); }, chosen, true},
      {"&Edit", "Select &All", "Ctrl-A", [this] { RunFormKey(CtrlA); }, nullptr, true},
  };
  rows.insert(rows.end(), rest.begin(), rest.end());
  // Arrange: the form's line-up keys, each run as the form runs its key.
  for (const TDesignSurface::TAlignKey& align : TDesignSurface::AlignKeys()) {
    const bool spread =
        align.How == TAlignment::AcrossEvenly || align.How == TAlignment::DownEvenly;
    const std::size_t least = spread ? 3 : 2;
    rows.push_back({"&Arrange", align.Caption, std::string(1, align.Key),
                    [this, key = align.Key] { RunFormKey(key); },
                    [this, least] { return FSession.SelectedControls().size() >= least; }});
  }
  rows.push_back({"&Help", "&Keys", "F1", [this] { ShowKeys(); }, nullptr});
  return rows;
}

void TFormDesigner::RunKey(char key) {
  Forms::TForm* active = Forms::Application().ActiveForm();
  const auto windows = Windows();
  Forms::TForm& form = std::find(windows.begin(), windows.end(), active) != windows.end()
                           ? *active
                           : FPalette.Form();
  HandleKey(form, key);
}

// The form's keys (Select All, the line-ups) run on the form wherever the menu was opened.
void TFormDesigner::RunFormKey(char key) {
  HandleKey(FSession.Form(), key);
}

// Delete is the form's key: it removes the chosen components wherever the menu was opened.
void TFormDesigner::RunKeyDown(EventLoop::TKey key) {
  HandleKeyDown(FSession.Form(), key, 0);
}

void TFormDesigner::SetRecentFiles(TRecentFiles* recent) {
  FRecent = recent;
  if (FRecent != nullptr)
    FRecent->Add(Absolute(FSession.Path()));
}

void TFormDesigner::ShowOpenWindow() {
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return;
  }
  FInspector->CancelEdit();
  std::filesystem::path folder = std::filesystem::path(Absolute(FSession.Path())).parent_path();
  FOpenDialog->Show(folder.string(), TDesignMetrics::Of(Forms::Screen()));
}

// Another form in this one's place: with unsaved changes the user is asked first, and opening it
// again leaves them (in no recovery file: the user said so, as with Ctrl-Q).
void TFormDesigner::OpenForm(const std::string& path) {
  if (!FOnOpenForm) {
    Status("another form cannot be opened here");
    return;
  }
  if (FQuestion == TQuestion::Recovery) {
    RemindRecovery();
    return;
  }
  if (FSession.Modified() && FLeaveAsked != path) {
    FLeaveAsked = path;
    Status("unsaved changes: open " + ShownFileName(path) +
           " again to leave them, Ctrl-S saves them first");
    return;
  }
  FLeaveAsked.clear();
  FQuitByUser = true;
  const std::string failed = FOnOpenForm(path);
  if (!failed.empty()) {
    FQuitByUser = false;
    Status(failed);
  }
}

void TFormDesigner::NewFormNamed(const std::string& name) {
  FNamingNew = false;
  if (name.empty()) {
    Status("no new form: no name typed");
    return;
  }
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(name, error))) {
    Status(ShownFileName(name) + " is there already: File, Open... opens it");
    return;
  }
  OpenForm(name);
}

}  // namespace Designer
