/*
 * Lists the keys of four designer windows, in full in a window of its own and in brief as one-line
 * hints. The texts are fixed tables: KeysOf joins a window's own table with the common one, and
 * Show lays the result out in two columns, one label a line. The labels are kept between showings,
 * so each Show sets them all anew. The hints are written apart from the tables, so a key that
 * changes has to be changed in both.
 */
#include "KeysWindow.hpp"

#include <algorithm>

namespace Designer {

namespace {

// Show counts column widths in bytes, so these tables keep to plain ASCII, where a byte is a
// character.
constexpr TKeyHelp PaletteKeys[] = {
    {"Left, Right", "choose a class"},
    {"Page Up, Page Down", "the page before, after"},
    {"Enter", "place the chosen class at the form's first free place"},
    {"click, then click on the form", "place the class there"},
};
constexpr TKeyHelp FormKeys[] = {
    {"arrows; Ctrl+arrows", "move the chosen a grid step; a pixel"},
    {"Page Up, Page Down", "choose the component before, after (in panels too)"},
    {"Shift+click, Shift+Page Up/Dn", "add to the chosen; Ctrl-A chooses all"},
    {"Delete", "remove the chosen components"},
    {"Esc", "choose the form itself"},
    {"click, drag", "choose a component, move the chosen"},
    {"Alt+drag", "move freely, off the grid and the guides"},
    {"drag from an empty place", "choose what the band touches"},
    {"Shift+arrows, drag its edge", "resize the form (the form chosen)"},
    {"l r t b, c m", "line up left, right, top, bottom edges, centres, middles"},
    {"h v", "spread three or more evenly across, down"},
};
constexpr TKeyHelp InspectorKeys[] = {
    {"Up, Down", "go to a property"},
    {"Enter, click", "edit the value: a Boolean turns over, lists open"},
    {"letters", "show the properties whose name holds them"},
    {"Backspace, Esc", "take a letter back, show every property"},
    {"another character", "start the line editor with it"},
    {"Enter, Esc (editing)", "set the value, leave it as it was"},
};
constexpr TKeyHelp ObjectKeys[] = {
    {"Up, Down", "go to a component"},
    {"Enter, click", "choose it"},
    {"Space, Shift+Enter/click", "add it to the chosen, or take it out"},
};
// A key that works everywhere belongs here alone: KeysOf drops no duplicates, so one also in a
// window's table would be listed twice.
constexpr TKeyHelp AnywhereKeys[] = {
    {"Tab, Shift-Tab", "palette, form, inspector, object list in turn"},
    {"Ctrl-C, Ctrl-X", "copy the chosen component, cut it (as form text)"},
    {"Ctrl-V; a terminal's paste", "paste form text from the clipboard beside where it was"},
    {"Ctrl-D", "duplicate the chosen component"},
    {"Ctrl-Z, Ctrl-Y", "undo, redo"},
    {"Ctrl-S", "save; merges another writer's changes"},
    {"Ctrl-W", "save as another file, its name typed"},
    {"Ctrl-R", "reload the form from disk (Ctrl-Z brings yours back)"},
    {"Ctrl-Q", "quit; asks first with unsaved changes"},
    {"F1, ? (not in an editor)", "these keys"},
    {"F10; right-click on the form", "the menus (arrows, Enter, Esc, a letter); the Edit menu"},
    {"Alt-F, Alt-E, Alt-A, Alt-H", "drop the File, Edit, Arrange, Help menu"},
};

// The span looks into a table of static lifetime, so it stays valid after the return.
std::span<const TKeyHelp> OwnKeys(TKeysOf window) {
  switch (window) {
    case TKeysOf::Palette:
      return PaletteKeys;
    case TKeysOf::Form:
      return FormKeys;
    case TKeysOf::Inspector:
      return InspectorKeys;
    case TKeysOf::Objects:
      return ObjectKeys;
  }
  // Reached only by a value outside the enumeration; KeysOf then gives the common keys alone.
  return {};
}

// Show indexes this by the number of the TKeysOf value, so the order must be that of the
// enumeration: Inspector is 2 and gets the third title.
constexpr std::string_view Titles[] = {"Palette keys", "Form keys", "Inspector keys",
                                       "Object list keys"};

}  // namespace

std::vector<TKeyHelp> KeysOf(TKeysOf window) {
  std::vector<TKeyHelp> keys;
  for (const TKeyHelp& key : OwnKeys(window)) keys.push_back(key);
  for (const TKeyHelp& key : AnywhereKeys) keys.push_back(key);
  return keys;
}

std::string_view HintOf(TKeysOf window) {
  switch (window) {
    case TKeysOf::Palette:
      return "Left/Right class  Enter place  Tab next  Ctrl-S save  Ctrl-Q quit  F1 keys";
    case TKeysOf::Form:
      return "arrows move  Shift+click more  Del remove  l/r/t/b align  Tab next  F1 keys";
    case TKeysOf::Inspector:
      return "Up/Down property  Enter edit  letters filter  Tab next  Ctrl-S save  F1 keys";
    case TKeysOf::Objects:
      return "Up/Down component  Enter choose  Tab next  Ctrl-S save  Ctrl-Q quit  F1 keys";
  }
  return {};
}

TKeysWindow::TKeysWindow() : FForm(std::make_unique<Forms::TForm>(nullptr)) {
  FForm->SetName("Keys");
}

TKeysWindow::~TKeysWindow() = default;

void TKeysWindow::Show(TKeysOf window, const TDesignMetrics& metrics) {
  const std::vector<TKeyHelp> keys = KeysOf(window);
  std::size_t keyWidth = 0;
  std::size_t width = 0;
  for (const TKeyHelp& key : keys) keyWidth = std::max(keyWidth, key.Keys.size());
  // Needs the final keyWidth, hence a second loop. Among the form's keys the longest key text has
  // 29 characters, so with the gap of 2 every description starts at column 31.
  for (const TKeyHelp& key : keys) width = std::max(width, keyWidth + 2 + key.Does.size());
  // Labels are added only when a list is longer than any before it. The form owns them, so FLines
  // holds plain pointers.
  while (FLines.size() < keys.size()) {
    auto* line = new StdCtrls::TCustomLabel(FForm.get());
    line->SetParent(FForm.get());
    line->SetAutoSize(false);
    FLines.push_back(line);
  }
  const int pixels = static_cast<int>(width) * metrics.Char.cx;
  for (std::size_t i = 0; i < FLines.size(); ++i) {
    StdCtrls::TCustomLabel& line = *FLines[i];
    if (i < keys.size()) {
      std::string text(keys[i].Keys);
      // Pads with spaces up to the second column; keyWidth is the longest key text, so nothing is
      // cut off.
      text.resize(keyWidth + 2, ' ');
      text += keys[i].Does;
      line.SetText(System::AnsiString(text));
      line.SetBounds(0, static_cast<int>(i) * metrics.Line, pixels, metrics.Line);
      line.SetVisible(true);
    } else {
      // A label left from a longer list: after the form's 23 lines, the object list's 15 leave 8
      // to hide.
      line.SetVisible(false);
    }
  }
  FForm->SetCaption(
      System::AnsiString(std::string(Titles[static_cast<int>(window)]) + ": any key closes"));
  const int height = static_cast<int>(keys.size()) * metrics.Line;
  FForm->SetBounds(0, 0, pixels, height);
  // Half the spare room goes before the window. One larger than the screen would get a negative
  // place, so it starts at 0 and its top left corner stays in view.
  FForm->PlaceOnScreen({std::max((metrics.Screen.cx - pixels) / 2, 0),
                        std::max((metrics.Screen.cy - height) / 2, 0)});
  FForm->Show();
  Forms::Application().SetActiveForm(FForm.get());
}

void TKeysWindow::Hide() {
  FForm->Hide();
}

std::vector<std::string> TKeysWindow::Lines() const {
  std::vector<std::string> lines;
  for (const StdCtrls::TCustomLabel* line : FLines) {
    if (line->Visible())
      lines.emplace_back(line->GetText().View());
  }
  return lines;
}

}  // namespace Designer
