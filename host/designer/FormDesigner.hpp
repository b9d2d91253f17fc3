#pragma once

#include <array>
#include <memory>
#include <string>

#include "DesignSession.hpp"
#include "DesignSurface.hpp"
#include "DesignerMenu.hpp"
#include "InspectorWindow.hpp"
#include "KeysWindow.hpp"
#include "ObjectListWindow.hpp"
#include "OpenDialog.hpp"
#include "PaletteWindow.hpp"
#include "PendingSave.hpp"
#include "RecentFiles.hpp"
#include "TooSmallNotice.hpp"
#include "vcl/ExtCtrls.hpp"

namespace Designer {

// The designer a user designs with: the palette, the designed form, the object list and the
// object inspector, forms of the platform laid out on the screen in use (the palette along the
// top, the form under it on the left, the object list over the inspector on the right), drawn by
// whichever backend shows them.
// Tab and Shift-Tab go from one to the next; Ctrl-Z and Ctrl-Y undo and redo every change,
// Ctrl-S saves (merging what another writer saved meanwhile, asking about what both changed),
// Ctrl-W saves as another file (its name typed on the status line), Ctrl-R reloads the file,
// Ctrl-C, Ctrl-X, Ctrl-V and Ctrl-D copy, cut, paste and duplicate the chosen components as form
// text, Ctrl-Q quits, asking again first
// while there are unsaved changes, F1 (and ? outside an editor) lists the keys of the window
// that has them; on the palette Left and Right choose a class, Page Up and Page Down a page, and
// Enter places the class on the form at its first free place. Unsaved changes go to the
// session's recovery file a few seconds after the last, and when the designer ends otherwise
// than by the user's quit (Finish).
class TFormDesigner {
 public:
  // How long after the last change the recovery file is written.
  static constexpr unsigned RecoveryDelayMs = 3000;

  explicit TFormDesigner(TDesignSession& session);
  ~TFormDesigner();

  // Lays the forms out for the application's screen and shows them, the palette active.
  // The grid that drags, placing and the arrows keep to on the form (TDesignSurface).
  void SetGridSize(int pixels);
  void Show();
  void Layout();

  TPaletteWindow& Palette() { return FPalette; }
  TInspectorWindow& Inspector() { return *FInspector; }
  TObjectListWindow& Objects() { return *FObjects; }
  TDesignSurface& Surface() { return *FSurface; }
  // What the status line says last, after the mark of unsaved changes.
  const std::string& StatusText() const { return FStatus; }
  // Whether the user may leave now: nothing unsaved, or asked once already.
  bool MayQuit();
  // What the session leaves when the designer ends: nothing when the user quit (the recovery
  // file removed), else the recovery file with the unsaved changes; a recovery file left by an
  // earlier designer stays while the user has not said what to do with it. Says what it left.
  std::string Finish();
  // What Ctrl-C or Ctrl-X copied last: the chosen components' form file text, which goes on the
  // screen's clipboard as well; a paste takes it when the screen's clipboard holds no text.
  const std::string& Clipboard() const { return FClipboard; }
  TKeysWindow& Keys() { return FKeys; }
  // What a screen too small for the three windows shows in their place.
  TTooSmallNotice& TooSmall() { return FTooSmall; }
  // The least screen, in characters by lines, that holds the palette, a form beside the
  // inspector and the inspector's rows.
  static Types::TSize LeastScreen(const TDesignMetrics& metrics, int paletteHeight);
  // The hint line: the keys of the window that has them.
  std::string HintText() const;

  // The menu bar (F10, a click on it), the form's menu (a right-click), the Open window.
  TDesignerMenu& Menu() { return *FMenu; }
  TOpenDialog& OpenWindow() { return *FOpenDialog; }
  // The list of recent files the File menu shows; the form designed goes first in it now.
  void SetRecentFiles(TRecentFiles* recent);
  // Whoever runs the designer opens another form in its place (Open, New, a recent file): it
  // hears the path once the user has said yes to leaving this one, and says why it cannot open
  // it (this form stays then), or nothing.
  using TOpenForm = std::function<std::string(const std::string& path)>;
  void SetOnOpenForm(TOpenForm handler) { FOnOpenForm = std::move(handler); }
  // Tells the user what the designer that ran before this one left behind.
  void Say(std::string message) { Status(std::move(message)); }

 private:
  // The least rows the inspector stands with; the object list above it takes what is left.
  static constexpr int InspectorLines = 7;
  void HandleKey(Forms::TForm& form, char& key);
  void HandleKeyDown(Forms::TForm& form, EventLoop::TKey& key, EventLoop::TShiftState shift);
  // What the user pasted into the terminal: onto the form as Ctrl-V pastes, from any of the
  // designer's windows but the inspector's line editor, which takes the text itself.
  void HandlePaste(Forms::TForm& form, Controls::TPaste& paste);
  // The menus' commands, a row each, in the order the menus show them.
  std::vector<TMenuRow> MenuRows();
  // A command of the menu that a key runs, run as that key runs it.
  void RunKey(char key);
  void RunKeyDown(EventLoop::TKey key);
  void RunFormKey(char key);
  void OpenForm(const std::string& path);
  void NewFormNamed(const std::string& name);
  void ShowOpenWindow();
  bool PlaceChosen(std::optional<Types::TPoint> at);
  void Cycle(int step);
  // The windows, in the order Tab goes through them.
  std::array<Forms::TForm*, 4> Windows();
  void Status(std::string message);
  void ShowStatus();
  void Save();
  void Reload();
  // The clipboard's keys: the chosen components as form text (Ctrl-C), and taken off the form
  // (Ctrl-X); the clipboard's form text onto the form (Ctrl-V); the chosen components again
  // beside themselves, the clipboard untouched (Ctrl-D).
  void Copy();
  void Cut();
  void Paste();
  void Duplicate();
  void PasteText(const std::string& text, std::string_view source);
  bool Share(std::string text);
  void ShowKeys();
  void HideKeys();
  TKeysOf KeysWindow() const;
  void UpdateHint();
  // A question the designer has asked and waits for a letter to answer.
  enum class TQuestion : std::uint8_t { None, Recovery, Conflict, Overwrite, SaveAs };
  bool TypeFileName(char key);
  void RemindRecovery();
  bool Answer(char key);
  std::string SaveOnce();
  void AskConflict();
  std::string ConflictQuestion() const;
  void IdleWrite();

  TDesignSession& FSession;
  TPaletteWindow FPalette;
  std::unique_ptr<TInspectorWindow> FInspector;
  std::unique_ptr<TObjectListWindow> FObjects;
  std::unique_ptr<TDesignSurface> FSurface;
  std::string FStatus;
  bool FQuitAsked = false;
  bool FQuitByUser = false;
  std::string FClipboard;
  // Gone with the designer: a clipboard's answer that comes later finds no designer to paste in.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
  TKeysWindow FKeys;
  TTooSmallNotice FTooSmall;
  bool FShown = false;  // Show was called: the windows are on the screen while it is large enough
  Types::TSize FLaidOutSize;  // the form's size at the last layout
  Forms::TForm* FBeforeKeys = nullptr;
  TQuestion FQuestion = TQuestion::None;
  std::string FRecovery;  // what a recovery file left by an earlier designer holds
  std::vector<TMergeConflict> FConflicts;
  std::size_t FConflictAt = 0;
  std::string FFileName;  // the name typed for Save as
  TMergeChoices FChoices;
  std::unique_ptr<ExtCtrls::TTimer> FIdleTimer;
  // Ctrl-S: never waits in the form's lock, so the screen goes on while another program saves.
  TPendingSave FSaving;
  bool FNamingNew = false;  // the name typed is the new form's, not Save as's
  std::string FLeaveAsked;  // the form the user was asked about leaving unsaved changes for
  TRecentFiles* FRecent = nullptr;
  TOpenForm FOnOpenForm;
  std::optional<int> FMenuBarRoom;  // what the screen's own menu bar adds to the palette's frame
  std::unique_ptr<TOpenDialog> FOpenDialog;
  std::unique_ptr<TDesignerMenu> FMenu;
};

}  // namespace Designer
