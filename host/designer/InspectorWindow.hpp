#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DesignMetrics.hpp"
#include "DesignSession.hpp"
#include "EditorFrame.hpp"
#include "vcl/Forms.hpp"
#include "vcl/Grids.hpp"
#include "vcl/StdCtrls.hpp"

namespace Designer {

// The object inspector: the chosen component's name and class, then its published properties
// in table order with their values, a value that differs from its default in bold. Enter, or a
// click on a value, edits it: a Boolean turns over; a value with a fixed set of names (colours,
// cursors, an enumeration) is picked from a list; a class-typed property (Font) opens, its own
// properties on rows beneath it; anything else is typed in a line editor, where Enter commits,
// Esc cancels and a bad value says why and keeps the old one. Letters typed on the rows filter
// them to the properties whose name holds them, whatever their case (the filter shows in the
// inspector's title; Esc, or Backspace to empty, clears it); any other character typed on a row
// starts the line editor with it. What came of an edit goes to `status`.
class TInspectorWindow {
 public:
  using TStatus = std::function<void(std::string message)>;
  TInspectorWindow(TDesignSession& session, TStatus status);
  ~TInspectorWindow();

  static constexpr int WidthChars = 36;

  Forms::TForm& Form() { return *FForm; }
  void Layout(const TDesignMetrics& metrics, Types::TPoint place);
  // Shows the chosen component's properties as they are now, any edit left open closed.
  void Refresh();
  // Whether the line editor or the list is open; closing it drops what it held.
  bool Editing() const;
  void CancelEdit();
  // What is wrong with the value just given, in plain words, wrapped to the inspector's width
  // on the lines under its field; empty while nothing is.
  std::vector<std::string> ErrorLines() const;
  // The letters the rows are filtered by; empty for all rows.
  const std::string& Filter() const { return FFilter; }
  // The names of the rows shown, for whoever checks them.
  std::vector<std::string> RowPaths() const;

 private:
  struct TRow {
    std::string Path;  // Font.Color
    int Depth;
    System::TObject* Instance;
    const TypInfo::TPropInfo* Prop;
  };
  void AddRows(System::TObject& instance, const std::string& prefix, int depth);
  // The rows of the chosen component's properties that the filter lets through, those that all
  // the chosen have.
  void GatherRows(Classes::TComponent& component);
  // The size a save stores for the one component chosen, measured again only when what it
  // follows from changed: any of its properties but its place, or the text it shows.
  Types::TSize SavedSizeOf(Classes::TComponent& component);
  void Activate(int row, char typed = 0);
  void OpenEditor(const TRow& row, std::string text);
  void OpenList(const TRow& row);
  void ShowRowBeneath();
  void Commit(const std::string& path, const std::string& value);
  void CommitEditor();
  void CommitList();
  std::vector<std::string_view> Choices(const TRow& row) const;

  bool FilterKey(char key);
  void ShowFilter();
  std::optional<char> TypedCharacter(char key);
  void GridKey(Controls::TControl& sender, char& key);
  void GridMouse(Controls::TControl& sender, const EventLoop::TMouseEvent& event);
  void EditKey(char& key, void (TInspectorWindow::*commit)());
  void ListMouse(Controls::TControl& sender, const EventLoop::TMouseEvent& event);
  void ShowError(const std::exception& error);
  void HideError();

  TDesignSession& FSession;
  std::unique_ptr<Forms::TForm> FForm;
  StdCtrls::TCustomLabel* FHeader;
  Grids::TStringGrid* FGrid;
  TEditorFrame* FFrame;  // under the editor or the list while one is open
  StdCtrls::TEdit* FEditor;
  Grids::TStringGrid* FList;
  std::vector<TRow> FRows;
  // What the rows were gathered for, so that a refresh after a change of values alone keeps
  // them: the component and those chosen with it, the form's components as they were counted,
  // and the object each opened row held.
  struct THeld {
    System::TObject* Instance;
    const TypInfo::TPropInfo* Prop;
    System::TObject* Held;
  };
  const Classes::TComponent* FGatheredFor = nullptr;
  TSelection FGatheredChosen;
  std::uint64_t FGatheredVersion = 0;
  std::vector<THeld> FHeld;
  bool FRowsStale = true;  // the filter or what is opened changed since
  // The last size measured, and the values it was measured from.
  const Classes::TComponent* FSizedComponent = nullptr;
  const TypInfo::TClassInfo* FSizedClass = nullptr;
  std::vector<TypInfo::TPropValue> FSizedFrom;
  std::vector<TypInfo::TPropValue> FSizeSource;  // what the size follows from now, gathered
                                                 // into the same storage
  Types::TSize FSavedSize;
  // What each row's value cell shows was made from: the property and its value (the saved
  // size for Width and Height). A refresh makes again only the texts whose value changed.
  struct TShownValue {
    const TypInfo::TPropInfo* Prop = nullptr;  // none: made again at the next refresh
    TypInfo::TPropValue From;
  };
  std::vector<TShownValue> FShown;
  std::set<std::string> FOpen;  // the class-typed properties shown opened
  std::string FEditing;         // the path the editor or the list is open for
  std::string FTyped;           // the bytes of a typed character not yet all in
  std::string FFilter;          // the letters the rows' names must hold
  TStatus FStatus;
  std::vector<StdCtrls::TCustomLabel*> FError;  // the lines that say what is wrong
  int FLine = 16;
  int FCharWidth = 8;
};

}  // namespace Designer
