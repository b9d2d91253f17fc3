#include "InspectorWindow.hpp"

#include <algorithm>
#include <exception>
#include <span>

#include "FormStore.hpp"
#include "WrapAtSpaces.hpp"
#include "vcl/Streaming.hpp"
#include "vcl/SysUtils.hpp"

namespace Designer {

namespace {

constexpr int NameColumnChars = 15;
constexpr char Enter = '\r';
constexpr char LineFeed = '\n';
constexpr char Escape = '\x1b';

bool IsEnter(char key) {
  return key == Enter || key == LineFeed;
}

// What a row's value cell shows of `value`: a text as it is, a class by its class name,
// anything else as a form file spells it. It follows from the property and the value alone.
std::string ValueText(const TypInfo::TPropInfo& prop, const TypInfo::TPropValue& value) {
  switch (prop.PropType->Kind) {
    case TypInfo::TTypeKind::String:
      return std::string(std::get<System::AnsiString>(value).View());
    case TypInfo::TTypeKind::Class:
      return "(" + std::string(prop.PropType->Name) + ")";
    default:
      try {
        return Streaming::PropertyValueText(prop, value);
      } catch (const std::exception&) {
        return std::to_string(std::get<std::int64_t>(value));
      }
  }
}

std::string ValueText(System::TObject& instance, const TypInfo::TPropInfo& prop) {
  return ValueText(prop, prop.Get(instance));
}

// What the status line says of an edit that failed: the value is read as a form file reads
// it, and the place in that one line is nothing to the user, so a read error gives its reason
// (a name refused gives the component's own words for why).
// What is wrong, without where in a text the reader found it ("the inspector:1:8: "): the
// user typed one value, not a text of lines.
std::string Why(const std::exception& error) {
  if (const auto* read = dynamic_cast<const Classes::EReadError*>(&error))
    return read->Reason();
  std::string message = error.what();
  constexpr std::string_view Place = "the inspector:";
  if (message.starts_with(Place)) {
    const std::size_t end = message.find(": ", Place.size());
    if (end != std::string::npos)
      message.erase(0, end + 2);
  }
  return message;
}

// How many bytes the UTF-8 character that starts with `lead` has; 1 for a byte that starts
// none, which the conversion then refuses.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return 2;
  if (lead >= 0xE0 && lead <= 0xEF)
    return 3;
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  return 1;
}

bool IsLetter(char key) {
  return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z');
}

// Whether the property's path holds the filter's letters, whatever their case.
bool Matches(std::string_view path, std::string_view filter) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::search(path.begin(), path.end(), filter.begin(), filter.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != path.end();
}

// What a component's saved size follows from: the values of every property but its place,
// those of the objects it holds (its font) too.
void AppendSizeSource(std::vector<TypInfo::TPropValue>& out, const System::TObject& instance,
                      int depth) {
  for (const TypInfo::TPropInfo* prop : TypInfo::GetPropList(instance.ClassType())) {
    if (depth == 0 && (prop->Name == "Left" || prop->Name == "Top"))
      continue;
    out.push_back(prop->Get(instance));
    if (prop->PropType->Kind == TypInfo::TTypeKind::Class) {
      if (const System::TObject* held = std::get<System::TObject*>(out.back()))
        AppendSizeSource(out, *held, depth + 1);
    }
  }
}

bool StandsOut(System::TObject& instance, const TypInfo::TPropInfo& prop) {
  if (prop.PropType->Kind == TypInfo::TTypeKind::Class)
    return prop.Stored(instance);
  return !TypInfo::IsDefaultValue(instance, prop);
}

}  // namespace

TInspectorWindow::TInspectorWindow(TDesignSession& session, TStatus status)
    : FSession(session),
      FForm(std::make_unique<Forms::TForm>(nullptr)),
      FStatus(std::move(status)) {
  FForm->SetName("Inspector");
  FForm->SetCaption("Object Inspector");
  FHeader = new StdCtrls::TCustomLabel(FForm.get());
  FHeader->SetParent(FForm.get());
  FHeader->SetAutoSize(false);
  FGrid = new Grids::TStringGrid(FForm.get());
  FGrid->SetParent(FForm.get());
  FGrid->SetOnKeyPress([this](Controls::TControl& sender, char& key) { GridKey(sender, key); });
  FGrid->SetOnMouse([this](Controls::TControl& sender, const EventLoop::TMouseEvent& event) {
    GridMouse(sender, event);
  });
  FFrame = new TEditorFrame(FForm.get());
  FFrame->SetParent(FForm.get());
  FEditor = new StdCtrls::TEdit(FForm.get());
  FEditor->SetParent(FForm.get());
  FEditor->SetVisible(false);
  FEditor->SetOnKeyPress(
      [this](Controls::TControl&, char& key) { EditKey(key, &TInspectorWindow::CommitEditor); });
  FList = new Grids::TStringGrid(FForm.get());
  FList->SetParent(FForm.get());
  FList->SetColCount(1);
  FList->SetVisible(false);
  FList->SetOnKeyPress(
      [this](Controls::TControl&, char& key) { EditKey(key, &TInspectorWindow::CommitList); });
  FList->SetOnMouse([this](Controls::TControl& sender, const EventLoop::TMouseEvent& event) {
    ListMouse(sender, event);
  });
  FForm->SetActiveControl(FGrid);
}

TInspectorWindow::~TInspectorWindow() = default;

void TInspectorWindow::Layout(const TDesignMetrics& metrics, Types::TPoint place) {
  FLine = metrics.Line;
  FCharWidth = metrics.Char.cx;
  const int width = WidthChars * metrics.Char.cx;
  const int height =
      std::max(metrics.Screen.cy - place.Y - metrics.Insets.Top - metrics.Insets.Bottom, 8 * FLine);
  FForm->SetBounds(0, 0, width, height);
  FForm->PlaceOnScreen(place);
  FHeader->SetBounds(0, 0, width, FLine);
  FGrid->SetBounds(0, FLine, width, height - FLine);
  FGrid->SetDefaultRowHeight(FLine);
  FGrid->SetColWidth(0, NameColumnChars * metrics.Char.cx);
  FList->SetDefaultRowHeight(FLine);
  CancelEdit();
}

void TInspectorWindow::AddRows(System::TObject& instance, const std::string& prefix, int depth) {
  for (const TypInfo::TPropInfo* prop : TypInfo::GetPropList(instance.ClassType())) {
    if (prop->Set == nullptr)
      continue;
    const std::string path = prefix + std::string(prop->Name);
    if (Matches(path, FFilter))
      FRows.push_back({path, depth, &instance, prop});
    if (prop->PropType->Kind == TypInfo::TTypeKind::Class && FOpen.count(path) != 0) {
      System::TObject* held = std::get<System::TObject*>(prop->Get(instance));
      FHeld.push_back({&instance, prop, held});
      if (held != nullptr)
        AddRows(*held, path + ".", depth + 1);
    }
  }
}

Types::TSize TInspectorWindow::SavedSizeOf(Classes::TComponent& component) {
  FSizeSource.clear();
  AppendSizeSource(FSizeSource, component, 0);
  // A label that makes its own text (a clock's) measures by the text it shows.
  if (const auto* control = dynamic_cast<const Controls::TControl*>(&component))
    FSizeSource.emplace_back(control->GetText());
  if (FSizedComponent != &component || FSizedClass != &component.ClassType() ||
      FSizeSource != FSizedFrom) {
    FSavedSize = SavedSize(FSession.Form(), component);
    FSizedComponent = &component;
    FSizedClass = &component.ClassType();
    std::swap(FSizedFrom, FSizeSource);
  }
  return FSavedSize;
}

void TInspectorWindow::GatherRows(Classes::TComponent& component) {
  // The objects held are checked in the order they were opened: each is the one the rows
  // before it went into, so it is there to be asked.
  const bool same =
      !FRowsStale && FGatheredFor == &component && FGatheredChosen == FSession.Selection() &&
      FGatheredVersion == FSession.ComponentsVersion() &&
      std::all_of(FHeld.begin(), FHeld.end(), [](const THeld& held) {
        return std::get<System::TObject*>(held.Prop->Get(*held.Instance)) == held.Held;
      });
  if (same)
    return;
  FRowsStale = false;
  FGatheredFor = &component;
  FGatheredChosen = FSession.Selection();
  FGatheredVersion = FSession.ComponentsVersion();
  FHeld.clear();
  const std::vector<Classes::TComponent*>& chosenOnes = FSession.Selection().Items();
  const std::vector<Classes::TComponent*> others(
      chosenOnes.empty() ? chosenOnes.end() : chosenOnes.begin() + 1, chosenOnes.end());
  FRows.clear();
  AddRows(component, "", 0);
  // With more chosen, the properties they all have, of one type; names are each their own.
  std::erase_if(FRows, [&](const TRow& row) {
    if (others.empty())
      return false;
    if (row.Path == "Name")
      return true;
    return !std::all_of(others.begin(), others.end(), [&](Classes::TComponent* other) {
      try {
        return TypInfo::ResolvePropertyPath(*other, row.Path).Prop->PropType == row.Prop->PropType;
      } catch (const std::exception&) {
        return false;
      }
    });
  });
}

// Whatever the editor or the list held was for the form as it was: it is closed. Only the cells
// whose text or style changed are set, so that the grid draws again only for what changed.
void TInspectorWindow::Refresh() {
  CancelEdit();
  Classes::TComponent& component = FSession.Selected();
  const std::vector<Classes::TComponent*>& chosenOnes = FSession.Selection().Items();
  const std::span<Classes::TComponent* const> others =
      chosenOnes.empty() ? std::span<Classes::TComponent* const>{}
                         : std::span<Classes::TComponent* const>(chosenOnes).subspan(1);
  const bool oneClass = std::all_of(others.begin(), others.end(), [&](auto* other) {
    return &other->ClassType() == &component.ClassType();
  });
  std::string header = others.empty() ? std::string(component.Name().View()) + ": "
                                      : std::to_string(chosenOnes.size()) + " chosen: ";
  header += oneClass ? std::string(component.ClassType().ClassName) : "several classes";
  FHeader->SetText(System::AnsiString(header));
  FForm->SetCaption(FFilter.empty() ? "Object Inspector"
                                    : System::AnsiString("Object Inspector: " + FFilter));
  GatherRows(component);
  // A value that differs among them shows blank.
  const auto differs = [&](const TRow& row) {
    const std::string mine = TDesignSession::PropertyText(component, row.Path);
    return std::any_of(others.begin(), others.end(), [&](Classes::TComponent* other) {
      return TDesignSession::PropertyText(*other, row.Path) != mine;
    });
  };
  const int chosen = FGrid->Row();
  // A label's size is what a save stores, which the screen's own measure may differ from.
  const bool sized = dynamic_cast<Controls::TControl*>(&component) != nullptr;
  const Types::TSize saved = sized ? SavedSizeOf(component) : Types::TSize{};
  // What the value cell shows follows from: the property's value, or the saved size.
  const auto shownFrom = [&](const TRow& row) -> TypInfo::TPropValue {
    if (sized && row.Instance == &component &&
        row.Prop->PropType->Kind == TypInfo::TTypeKind::Integer) {
      if (row.Path == "Width")
        return std::int64_t{saved.cx};
      if (row.Path == "Height")
        return std::int64_t{saved.cy};
    }
    return row.Prop->Get(*row.Instance);
  };
  if (FGrid->RowCount() != static_cast<int>(FRows.size())) {
    FGrid->SetRowCount(static_cast<int>(FRows.size()));
    FShown.clear();
  }
  FShown.resize(FRows.size());
  std::string name;
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    const TRow& row = FRows[i];
    name.assign(static_cast<std::size_t>(2 * row.Depth), ' ');
    if (row.Prop->PropType->Kind == TypInfo::TTypeKind::Class)
      name += FOpen.count(row.Path) != 0 ? "- " : "+ ";
    name += row.Prop->Name;
    const int index = static_cast<int>(i);
    if (FGrid->Cell(0, index).View() != name)
      FGrid->SetCell(0, index, System::AnsiString(name));
    TShownValue& was = FShown[i];
    if (!others.empty() && row.Prop->PropType->Kind != TypInfo::TTypeKind::Class) {
      // What several show depends on them all: made again each time.
      was.Prop = nullptr;
      const std::string value = differs(row) ? std::string() : ValueText(*row.Prop, shownFrom(row));
      if (FGrid->Cell(1, index).View() != value)
        FGrid->SetCell(1, index, System::AnsiString(value));
    } else if (TypInfo::TPropValue from = shownFrom(row);
               was.Prop != row.Prop || was.From != from) {
      const std::string value = ValueText(*row.Prop, from);
      if (FGrid->Cell(1, index).View() != value)
        FGrid->SetCell(1, index, System::AnsiString(value));
      was = {row.Prop, std::move(from)};
    }
    const Graphics::TFontStyles style = StandsOut(*row.Instance, *row.Prop)
                                            ? Graphics::TFontStyles{Graphics::TFontStyle::fsBold}
                                            : Graphics::TFontStyles{};
    if (FGrid->RowStyle(index) != style)
      FGrid->SetRowStyle(index, style);
  }
  FGrid->SetRow(std::clamp(chosen, 0, std::max(FGrid->RowCount() - 1, 0)));
}

bool TInspectorWindow::Editing() const {
  return FEditor->Visible() || FList->Visible();
}

void TInspectorWindow::CancelEdit() {
  HideError();
  FEditing.clear();
  FTyped.clear();
  FEditor->SetVisible(false);
  FList->SetVisible(false);
  FFrame->SetVisible(false);
  FForm->SetActiveControl(FGrid);
}

std::vector<std::string_view> TInspectorWindow::Choices(const TRow& row) const {
  std::vector<std::string_view> choices;
  const TypInfo::TTypeInfo& type = *row.Prop->PropType;
  if (type.Kind == TypInfo::TTypeKind::Enumeration) {
    choices.assign(type.ElementNames.begin(), type.ElementNames.end());
  } else if (type.Kind == TypInfo::TTypeKind::Integer) {
    for (const TypInfo::TIdentMapEntry& ident : type.Idents) choices.push_back(ident.Name);
  }
  return choices;
}

// What Enter or a click on a value does to its row.
void TInspectorWindow::Activate(int index, char typed) {
  if (index < 0 || index >= static_cast<int>(FRows.size()))
    return;
  const TRow row = FRows[static_cast<std::size_t>(index)];
  const TypInfo::TTypeKind kind = row.Prop->PropType->Kind;
  if (typed != 0) {
    if (kind != TypInfo::TTypeKind::Boolean && kind != TypInfo::TTypeKind::Class)
      OpenEditor(row, std::string(1, typed));
    return;
  }
  switch (kind) {
    case TypInfo::TTypeKind::Boolean:
      Commit(row.Path,
             std::get<std::int64_t>(row.Prop->Get(*row.Instance)) != 0 ? "False" : "True");
      return;
    case TypInfo::TTypeKind::Class:
      if (!FOpen.erase(row.Path))
        FOpen.insert(row.Path);
      FRowsStale = true;
      Refresh();
      return;
    case TypInfo::TTypeKind::String:
      OpenEditor(row, ValueText(*row.Instance, *row.Prop));
      return;
    default:
      if (!Choices(row).empty()) {
        OpenList(row);
      } else {
        OpenEditor(row, ValueText(*row.Instance, *row.Prop));
      }
      return;
  }
}

// The rows scroll so that the one under the chosen row is in sight too: the frame of the editor
// or the list that opens on the chosen row stands on it.
void TInspectorWindow::ShowRowBeneath() {
  const int chosen = FGrid->Row();
  if (chosen + 1 < FGrid->RowCount()) {
    FGrid->SetRow(chosen + 1);
    FGrid->SetRow(chosen);
  }
}

void TInspectorWindow::OpenEditor(const TRow& row, std::string text) {
  ShowRowBeneath();
  const Types::TRect cell = FGrid->CellRect(1, FGrid->Row());
  FEditing = row.Path;
  // Inside its frame, which takes a character of the value's cell on the right.
  FEditor->SetBounds(FGrid->Left() + cell.Left, FGrid->Top() + cell.Top,
                     std::max(cell.Width() - FCharWidth, FCharWidth), cell.Height());
  FEditor->SetText(System::AnsiString(text));
  FFrame->Surround(FEditor->BoundsRect(), FCharWidth, FLine);
  FFrame->SetVisible(true);
  FEditor->SetVisible(true);
  FForm->SetActiveControl(FEditor);
  FStatus("Enter sets " + row.Path + ", Esc leaves it");
}

void TInspectorWindow::OpenList(const TRow& row) {
  const std::vector<std::string_view> choices = Choices(row);
  const std::string current = ValueText(*row.Instance, *row.Prop);
  FEditing = row.Path;
  FList->SetRowCount(static_cast<int>(choices.size()));
  int chosen = 0;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    FList->SetCell(0, static_cast<int>(i), System::AnsiString(choices[i]));
    if (choices[i] == current)
      chosen = static_cast<int>(i);
  }
  ShowRowBeneath();
  // Under the value, in its frame, as far down as the inspector goes; over it where a short
  // inspector leaves more room there.
  const Types::TRect cell = FGrid->CellRect(1, FGrid->Row());
  const int wanted = static_cast<int>(choices.size()) * FLine;
  int top = FGrid->Top() + cell.Bottom + FLine;
  const int under = FForm->Height() - top - FLine;
  const int over = FGrid->Top() + cell.Top - 2 * FLine;
  int height = std::min(wanted, std::max(under, FLine));
  if (under < std::min(wanted, 3 * FLine) && over > under) {
    height = std::min(wanted, over);
    top = FGrid->Top() + cell.Top - FLine - height;
  }
  FList->SetBounds(FGrid->Left() + cell.Left, top, std::max(cell.Width() - FCharWidth, FCharWidth),
                   height);
  FFrame->Surround(FList->BoundsRect(), FCharWidth, FLine);
  FFrame->SetVisible(true);
  FList->SetRow(chosen);
  FList->SetVisible(true);
  FForm->SetActiveControl(FList);
  FStatus("Enter picks the " + row.Path + ", Esc leaves it");
}

void TInspectorWindow::Commit(const std::string& path, const std::string& value) {
  Classes::TComponent& component = FSession.Selected();
  const std::string before = TDesignSession::PropertyText(component, path);
  const std::size_t count = FSession.Selection().Count();
  FSession.SetPropertyOfSelection(path, value);
  const std::string now = TDesignSession::PropertyText(FSession.Selected(), path);
  FStatus(count > 1 ? path + " = " + now + " on " + std::to_string(count) + " components"
                    : path + " = " + now + " (was " + before + ")");
}

void TInspectorWindow::CommitEditor() {
  const auto row =
      std::find_if(FRows.begin(), FRows.end(), [&](const TRow& r) { return r.Path == FEditing; });
  if (row == FRows.end()) {
    CancelEdit();
    return;
  }
  const std::string typed(FEditor->Text().View());
  // A text is typed as it is and written as a form file spells it.
  std::string value = typed;
  if (row->Prop->PropType->Kind == TypInfo::TTypeKind::String)
    value = Streaming::PropertyValueText(*row->Prop, System::AnsiString(typed));
  Commit(row->Path, value);
  CancelEdit();
}

void TInspectorWindow::CommitList() {
  const auto row =
      std::find_if(FRows.begin(), FRows.end(), [&](const TRow& r) { return r.Path == FEditing; });
  const std::string picked(FList->Cell(0, FList->Row()).View());
  const std::string path = FEditing;
  CancelEdit();
  if (row != FRows.end() && !picked.empty())
    Commit(path, picked);
}

// The terminal sends a typed character in the locale's encoding, a byte at a time; the form's
// text is the platform's. A character becomes its one byte of the form's text through the same
// conversion as the command line's, once all its bytes are in.
std::optional<char> TInspectorWindow::TypedCharacter(char key) {
  const auto byte = static_cast<unsigned char>(key);
  if (FTyped.empty() && byte < 0x80)
    return key;
  FTyped += key;
  if (byte >= 0x80 && (byte & 0xC0) == 0x80 &&
      FTyped.size() < Utf8Length(static_cast<unsigned char>(FTyped[0])))
    return std::nullopt;
  if (FTyped.size() == 1 && Utf8Length(byte) > 1 &&
      SysUtils::LocaleEncoding() == SysUtils::TTextEncoding::Utf8)
    return std::nullopt;
  const std::string typed = std::move(FTyped);
  FTyped.clear();
  const std::string converted = SysUtils::TextFromLocale(typed);
  return converted.empty() ? std::nullopt : std::optional<char>(converted[0]);
}

// Letters filter the rows; Backspace takes the last back, Esc all of them.
bool TInspectorWindow::FilterKey(char key) {
  if (IsLetter(key) && FTyped.empty()) {
    FFilter += key;
  } else if ((key == '\x7f' || key == '\b') && !FFilter.empty()) {
    FFilter.pop_back();
  } else if (key == Escape && !FFilter.empty()) {
    FFilter.clear();
  } else {
    return false;
  }
  FRowsStale = true;
  FGrid->SetRow(0);
  Refresh();
  ShowFilter();
  return true;
}

void TInspectorWindow::ShowFilter() {
  if (FFilter.empty()) {
    FStatus("every property shown");
  } else if (FRows.empty()) {
    FStatus("no property's name holds \"" + FFilter + "\" (Backspace, Esc)");
  } else {
    FStatus(std::to_string(FRows.size()) + " properties hold \"" + FFilter +
            "\" (Backspace, Esc clear)");
  }
}

std::vector<std::string> TInspectorWindow::RowPaths() const {
  std::vector<std::string> paths;
  for (const TRow& row : FRows) paths.push_back(row.Path);
  return paths;
}

void TInspectorWindow::GridKey(Controls::TControl&, char& key) {
  try {
    if (FilterKey(key)) {
      key = 0;
    } else if (IsEnter(key) || key == ' ') {
      const bool toggle = key == ' ';
      key = 0;
      const int index = FGrid->Row();
      if (toggle && (index < 0 || index >= static_cast<int>(FRows.size()) ||
                     FRows[static_cast<std::size_t>(index)].Prop->PropType->Kind !=
                         TypInfo::TTypeKind::Boolean))
        return;
      Activate(index);
    } else if (static_cast<unsigned char>(key) > 0x20 && key != 0x7f) {
      const char pressed = key;
      key = 0;
      if (const std::optional<char> typed = TypedCharacter(pressed))
        Activate(FGrid->Row(), *typed);
    }
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

void TInspectorWindow::GridMouse(Controls::TControl&, const EventLoop::TMouseEvent& event) {
  if (event.Action != EventLoop::TMouseAction::Down ||
      event.Button != EventLoop::TMouseButton::mbLeft)
    return;
  const int row = FGrid->RowAt(event.Y);
  try {
    // A click on a value edits it; the grid has chosen its row by then.
    if (row >= 0 && FGrid->ColAt(event.X) == 1) {
      FGrid->SetRow(row);
      Activate(row);
    }
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

// Enter commits what the line editor or the list holds, Esc leaves the value as it was.
void TInspectorWindow::EditKey(char& key, void (TInspectorWindow::*commit)()) {
  if (key == Escape) {
    key = 0;
    CancelEdit();
    FStatus("left as it was");
  } else if (IsEnter(key)) {
    key = 0;
    try {
      (this->*commit)();
    } catch (const std::exception& error) {
      // The value stays as it was, and the editor keeps what was typed to be put right.
      ShowError(error);
    }
  } else if (commit == &TInspectorWindow::CommitEditor &&
             (static_cast<unsigned char>(key) >= 0x80 || !FTyped.empty())) {
    // The editor inserts the byte of the form's text, or nothing while a character is arriving
    // or when the form's text cannot hold it.
    const char pressed = key;
    key = 0;
    try {
      if (const std::optional<char> typed = TypedCharacter(pressed))
        key = *typed;
    } catch (const std::exception& error) {
      FStatus(Why(error) + "; not typed");
    }
  }
}

void TInspectorWindow::ListMouse(Controls::TControl&, const EventLoop::TMouseEvent& event) {
  if (event.Action != EventLoop::TMouseAction::Up ||
      event.Button != EventLoop::TMouseButton::mbLeft || FList->RowAt(event.Y) < 0)
    return;
  try {
    CommitList();
  } catch (const std::exception& error) {
    ShowError(error);
  }
}

// Under the field (the editor, or else the row chosen), over the rows beneath it, as wide as
// the inspector, and on the status line too.
void TInspectorWindow::ShowError(const std::exception& error) {
  const std::string why = Why(error);
  const int width = FForm->Width();
  const std::vector<std::string> lines =
      WrapAtSpaces(why, static_cast<std::size_t>(std::max(width / FCharWidth, 8)));
  while (FError.size() < lines.size()) {
    auto* line = new StdCtrls::TCustomLabel(FForm.get());
    line->SetParent(FForm.get());
    line->SetAutoSize(false);
    line->SetTransparent(false);
    line->Font()->SetColor(Graphics::clMaroon);
    FError.push_back(line);
  }
  const Types::TRect cell = FGrid->CellRect(1, std::max(FGrid->Row(), 0));
  int top = FGrid->Top() + cell.Bottom;
  // Above the field when there is no room under it.
  if (top + static_cast<int>(lines.size()) * FLine > FForm->Height())
    top = std::max(FGrid->Top() + cell.Top - static_cast<int>(lines.size()) * FLine, 0);
  for (std::size_t i = 0; i < FError.size(); ++i) {
    StdCtrls::TCustomLabel& line = *FError[i];
    line.SetVisible(i < lines.size());
    if (i < lines.size()) {
      line.SetText(System::AnsiString(lines[i]));
      line.SetBounds(0, top + static_cast<int>(i) * FLine, width, FLine);
    }
  }
  FStatus(why);
}

void TInspectorWindow::HideError() {
  for (StdCtrls::TCustomLabel* line : FError) line->SetVisible(false);
}

std::vector<std::string> TInspectorWindow::ErrorLines() const {
  std::vector<std::string> lines;
  for (const StdCtrls::TCustomLabel* line : FError) {
    if (line->Visible())
      lines.emplace_back(line->GetText().View());
  }
  return lines;
}

}  // namespace Designer
