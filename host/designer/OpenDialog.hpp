#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesignMetrics.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"

namespace Designer {

// One name of a folder as the Open window lists it.
struct TFolderEntry {
  std::string Name;  // as the directory holds it
  bool Folder = false;
};

// What the Open window lists of `directory`: `..` first (but at the root), then its folders,
// then its form files (`*.dfm`, in any case), each by name. Only folders and regular files: a
// FIFO, a device or a socket named like a form is not one. EFileError when the directory cannot
// be read.
std::vector<TFolderEntry> ListFormFolder(const std::string& directory);

// A name from a directory as the platform's text: converted from the locale's encoding, a byte
// that does not convert as `?`. Control bytes stay the bytes they are, and every screen shows them
// as their symbols, never raw.
std::string ShownFileName(const std::string& name);

// The Open window: the folders and form files of a directory, one chosen. Up and Down (Home, End,
// Page Up, Page Down) choose, Enter goes into a folder or opens a form, Backspace goes up, Esc
// closes; a click on a name is an Enter on it.
class TOpenDialog {
 public:
  using TOpen = std::function<void(const std::string& path)>;
  using TStatus = std::function<void(std::string message)>;
  TOpenDialog(TOpen open, TStatus status);
  ~TOpenDialog();

  Forms::TForm& Form() { return *FForm; }
  bool Showing() const { return FForm->Visible(); }
  // Shows `directory`, over the other windows, with the keys.
  void Show(const std::string& directory, const TDesignMetrics& metrics);
  void Hide();
  const std::string& Directory() const { return FDirectory; }
  // The names shown, the chosen one after `> `, folders with a `/` after them.
  std::vector<std::string> Lines() const;

  static constexpr int ShownLines = 12;

 private:
  bool Enter(const std::string& directory);
  void Activate();
  void Step(int step);
  void Draw();
  void KeyDown(EventLoop::TKey key);
  void KeyPress(char key);

  TOpen FOpen;
  TStatus FStatus;
  std::unique_ptr<Forms::TForm> FForm;
  std::vector<StdCtrls::TCustomLabel*> FLines;
  std::vector<TFolderEntry> FEntries;
  std::string FDirectory;
  int FChosen = 0;
  int FFirst = 0;  // the entry on the first line shown
  TDesignMetrics FMetrics{};
  Forms::TForm* FBefore = nullptr;
};

}  // namespace Designer
