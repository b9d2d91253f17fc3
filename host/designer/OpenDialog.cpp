/*
 * Lists a folder's subfolders and form files in a small window and hands the path of the chosen
 * form to a callback. Show and the keys lead to Enter, which reads a folder and resets the choice;
 * Step moves the choice, and Activate enters a folder or opens a form. FChosen and FFirst index
 * FEntries, and Draw brings FFirst in line with FChosen before it fills a fixed set of labels, so
 * a change of either list or choice ends in Draw.
 */
#include "OpenDialog.hpp"

#include <algorithm>
#include <filesystem>

#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

bool IsFormName(const std::string& name) {
  constexpr std::string_view Suffix = ".dfm";
  // The size must be strictly greater, so a file named just ".dfm" is no form, while "a.dfm" (5
  // characters against 4) is.
  return name.size() > Suffix.size() &&
         SysUtils::SameText(std::string_view(name).substr(name.size() - Suffix.size()), Suffix);
}

}  // namespace

std::vector<TFolderEntry> ListFormFolder(const std::string& directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(directory, error);
  if (error)
    throw SysUtils::EFileError(error.message());
  // Two lists keep the folders ahead of the forms, so the sort need compare names alone.
  std::vector<TFolderEntry> folders;
  std::vector<TFolderEntry> forms;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error)
      throw SysUtils::EFileError(error.message());
    const std::string name = it->path().filename().string();
    // The kind of what a link names, never waiting on it: a status, not an open.
    const fs::file_status status = it->status(error);
    // An entry whose status cannot be read is left out instead of failing the whole listing; a
    // link to nothing drops out here or at the tests below.
    if (error)
      continue;
    if (fs::is_directory(status))
      folders.push_back({name, true});
    else if (fs::is_regular_file(status) && IsFormName(name))
      forms.push_back({name, false});
  }
  // Names compare byte by byte, so "Zoo" comes before "apple".
  auto byName = [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(forms.begin(), forms.end(), byName);
  std::vector<TFolderEntry> entries;
  const fs::path absolute = fs::absolute(directory, error);
  // A bare root such as "/" has no relative part and so gets no ".." entry.
  if (!error && absolute.has_relative_path())
    entries.push_back({"..", true});
  entries.insert(entries.end(), folders.begin(), folders.end());
  entries.insert(entries.end(), forms.begin(), forms.end());
  return entries;
}

std::string ShownFileName(const std::string& name) {
  try {
    return SysUtils::TextFromLocale(name);
  } catch (const std::exception&) {
    std::string shown = name;
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) >= 0x80)
        c = '?';
    }
    return shown;
  }
}

TOpenDialog::TOpenDialog(TOpen open, TStatus status)
    : FOpen(std::move(open)),
      FStatus(std::move(status)),
      FForm(std::make_unique<Forms::TForm>(nullptr)) {
  FForm->SetName("Open");
  for (int i = 0; i < ShownLines; ++i) {
    // The form owns the labels; FLines only points at them.
    auto* line = new StdCtrls::TCustomLabel(FForm.get());
    line->SetParent(FForm.get());
    line->SetAutoSize(false);
    line->SetOnClick([this, i](System::TObject*) {
      // The entry is worked out at the click, since the same label shows other entries after
      // scrolling. The test also ignores a click on the "(no forms here)" line, which has no entry
      // behind it.
      if (FFirst + i < static_cast<int>(FEntries.size())) {
        FChosen = FFirst + i;
        Activate();
      }
    });
    FLines.push_back(line);
  }
  FForm->SetOnKeyPress([this](Controls::TControl&, char& key) {
    const char typed = key;
    // The key is cleared before it is handled, so it counts as used even when KeyPress has no use
    // for it.
    key = 0;
    KeyPress(typed);
  });
  FForm->SetOnKeyDown([this](Controls::TControl&, EventLoop::TKey& key, EventLoop::TShiftState) {
    const EventLoop::TKey pressed = key;
    key = EventLoop::vkNone;
    KeyDown(pressed);
  });
}

TOpenDialog::~TOpenDialog() {
  // The handlers use members that are destroyed before FForm, so they are taken off while those
  // still exist.
  FForm->SetOnKeyPress(nullptr);
  FForm->SetOnKeyDown(nullptr);
}

void TOpenDialog::Show(const std::string& directory, const TDesignMetrics& metrics) {
  // Set before Enter, because Enter draws with these metrics.
  FMetrics = metrics;
  if (!Enter(directory))
    return;
  if (!FForm->Visible()) {
    // Noted only when the window was hidden; a second Show while it is up would otherwise record
    // this window as the one to go back to.
    FBefore = Forms::Application().ActiveForm();
    FForm->Show();
  }
  Forms::Application().SetActiveForm(FForm.get());
}

void TOpenDialog::Hide() {
  if (!FForm->Visible())
    return;
  FForm->Hide();
  if (FBefore != nullptr && FBefore->Visible())
    Forms::Application().SetActiveForm(FBefore);
  FBefore = nullptr;
}

// Lists `directory` in the window; a folder that cannot be read says why and the window stays
// where it was.
bool TOpenDialog::Enter(const std::string& directory) {
  // Read into a local list first, so that a failure leaves the folder, entries and choice as they
  // were.
  std::vector<TFolderEntry> entries;
  try {
    entries = ListFormFolder(directory);
  } catch (const std::exception& error) {
    FStatus(ShownFileName(directory) + " cannot be opened: " + error.what());
    return false;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(directory, error);
  FDirectory = (error ? std::filesystem::path(directory) : absolute.lexically_normal()).string();
  // Going up from "/home/user" normalizes to "/home/", which is kept as "/home". The size test
  // leaves "/" alone.
  if (FDirectory.size() > 1 && (FDirectory.back() == '/' || FDirectory.back() == '\\'))
    FDirectory.pop_back();
  FEntries = std::move(entries);
  FChosen = 0;
  FFirst = 0;
  Draw();
  return true;
}

// Enter on the chosen name: into a folder, or the form opened.
void TOpenDialog::Activate() {
  if (FEntries.empty())
    return;
  // A copy, because Enter replaces FEntries while the entry's name would still be needed.
  const TFolderEntry entry = FEntries[static_cast<std::size_t>(FChosen)];
  const std::filesystem::path path = std::filesystem::path(FDirectory) / entry.Name;
  if (entry.Folder) {
    // The parent is found from the text of the path: from "/a/link", ".." gives "/a", wherever the
    // link points.
    Enter((entry.Name == ".." ? path.lexically_normal() : path).string());
    return;
  }
  // Hidden first, so the earlier window is active again by the time FOpen runs.
  Hide();
  FOpen(path.string());
}

void TOpenDialog::Step(int step) {
  if (FEntries.empty())
    return;
  // Clamping lets callers overshoot: with 20 entries and 15 chosen, Page Down asks for 27 and gets
  // 19. Home and End step by the whole count for the same reason.
  FChosen = std::clamp(FChosen + step, 0, static_cast<int>(FEntries.size()) - 1);
  Draw();
}

void TOpenDialog::KeyDown(EventLoop::TKey key) {
  switch (key) {
    case EventLoop::vkUp:
      Step(-1);
      break;
    case EventLoop::vkDown:
      Step(1);
      break;
    case EventLoop::vkPageUp:
      Step(-ShownLines);
      break;
    case EventLoop::vkPageDown:
      Step(ShownLines);
      break;
    case EventLoop::vkHome:
      Step(-static_cast<int>(FEntries.size()));
      break;
    case EventLoop::vkEnd:
      Step(static_cast<int>(FEntries.size()));
      break;
    default:
      break;
  }
}

void TOpenDialog::KeyPress(char key) {
  if (key == '\x1b') {
    Hide();
    FStatus("nothing opened");
  } else if (key == '\r' || key == '\n') {
    Activate();
  } else if (key == '\b' || key == '\x7f') {
    // At the root this normalizes to the root again, so Backspace there just lists it anew.
    Enter((std::filesystem::path(FDirectory) / "..").lexically_normal().string());
  }
}

void TOpenDialog::Draw() {
  const int count = static_cast<int>(FEntries.size());
  // Scrolls no further than needed to show the chosen entry: with 19 chosen and 12 lines, FFirst
  // becomes 8, and entries 8 to 19 show.
  if (FChosen < FFirst)
    FFirst = FChosen;
  if (FChosen >= FFirst + ShownLines)
    FFirst = FChosen - ShownLines + 1;
  std::size_t widest = 24;
  // The 3 is room for the two characters of the marker and the "/" after a folder. The width stays
  // between 24 and 60 characters.
  for (const TFolderEntry& entry : FEntries) widest = std::max(widest, entry.Name.size() + 3);
  widest = std::min<std::size_t>(widest, 60);
  const int pixels = static_cast<int>(widest) * std::max(FMetrics.Char.cx, 1);
  // At least one line, so an empty folder still has room for its message.
  const int shown = std::max(std::min(count - FFirst, ShownLines), 1);
  for (int i = 0; i < ShownLines; ++i) {
    StdCtrls::TCustomLabel& line = *FLines[static_cast<std::size_t>(i)];
    const int at = FFirst + i;
    line.SetBounds(0, i * FMetrics.Line, pixels, FMetrics.Line);
    if (at < count) {
      const TFolderEntry& entry = FEntries[static_cast<std::size_t>(at)];
      line.SetText(System::AnsiString((at == FChosen ? "> " : "  ") + ShownFileName(entry.Name) +
                                      (entry.Folder ? "/" : "")));
      line.SetVisible(true);
    } else {
      line.SetText(System::AnsiString(i == 0 ? "  (no forms here)" : ""));
      line.SetVisible(i == 0);
    }
  }
  FForm->SetCaption(System::AnsiString("Open: " + ShownFileName(FDirectory)));
  const int height = shown * FMetrics.Line;
  FForm->SetBounds(0, 0, pixels, height);
  // Centred, but never placed left of or above the screen's corner when the window is larger than
  // the screen.
  FForm->PlaceOnScreen({std::max((FMetrics.Screen.cx - pixels) / 2, 0),
                        std::max((FMetrics.Screen.cy - height) / 2, 0)});
}

std::vector<std::string> TOpenDialog::Lines() const {
  std::vector<std::string> lines;
  for (const StdCtrls::TCustomLabel* line : FLines) {
    if (line->Visible())
      lines.emplace_back(line->GetText().View());
  }
  return lines;
}

}  // namespace Designer
