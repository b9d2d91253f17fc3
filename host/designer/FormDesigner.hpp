#pragma once

#include <array>
#include <memory>
#include <string>

#include "DesignSession.hpp"
#include "DesignSurface.hpp"
#include "InspectorWindow.hpp"
#include "PaletteWindow.hpp"
#include "PendingSave.hpp"

namespace Designer {

// The designer a user designs with: the palette, the designed form and the object inspector,
// three forms of the platform laid out on the screen in use (the palette along the top, the form
// under it on the left, the inspector on the right), drawn by whichever backend shows them.
// Tab and Shift-Tab go from one to the next; Ctrl-Z and Ctrl-Y undo and redo every change,
// Ctrl-S saves, Ctrl-Q quits, asking again first while there are unsaved changes; on the palette
// Left and Right choose a class, Page Up and Page Down a page, and Enter places the class on the
// form at its first free place.
class TFormDesigner {
 public:
  explicit TFormDesigner(TDesignSession& session);
  ~TFormDesigner();

  // Lays the forms out for the application's screen and shows them, the palette active.
  void Show();
  void Layout();

  TPaletteWindow& Palette() { return FPalette; }
  TInspectorWindow& Inspector() { return *FInspector; }
  TDesignSurface& Surface() { return *FSurface; }
  // What the status line says last, after the mark of unsaved changes.
  const std::string& StatusText() const { return FStatus; }
  // Whether the user may leave now: nothing unsaved, or asked once already.
  bool MayQuit();

 private:
  void HandleKey(Forms::TForm& form, char& key);
  void HandleKeyDown(Forms::TForm& form, EventLoop::TKey& key, EventLoop::TShiftState shift);
  bool PlaceChosen(std::optional<Types::TPoint> at);
  void Cycle(int step);
  // The three windows, in the order Tab goes through them.
  std::array<Forms::TForm*, 3> Windows();
  void Status(std::string message);
  void ShowStatus();
  void Save();

  TDesignSession& FSession;
  TPaletteWindow FPalette;
  std::unique_ptr<TInspectorWindow> FInspector;
  std::unique_ptr<TDesignSurface> FSurface;
  std::string FStatus;
  bool FQuitAsked = false;
  // Ctrl-S: never waits in the form's lock, so the screen goes on while another program saves.
  TPendingSave FSaving;
};

}  // namespace Designer
