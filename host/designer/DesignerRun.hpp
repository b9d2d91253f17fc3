#pragma once

#include <memory>
#include <string>

#include "FormDesigner.hpp"
#include "RecentFiles.hpp"

namespace Designer {

// `designer edit`'s run: the form designed and its designer, and the form that takes its place
// when the user opens another (Open, New, a recent file): that one is read first, and only once
// it has been read does the designer of the one before end, from the loop, outside the command
// that asked for it.
class TDesignerRun {
 public:
  // `grid`: the grid size each form's designer keeps to (TDesignSurface::SetGridSize).
  TDesignerRun(std::unique_ptr<TDesignSession> session, TRecentFiles* recent,
               int grid = TDesignSurface::DefaultGridSize);
  ~TDesignerRun();

  TDesignSession& Session() { return *FSession; }
  TFormDesigner& Designer() { return *FDesigner; }
  void Show();
  // What the designer leaves as the run ends (TFormDesigner::Finish).
  std::string Finish() { return FDesigner->Finish(); }

 private:
  void Start();
  std::string Open(const std::string& path);
  void Swap();

  TRecentFiles* FRecent;
  int FGrid;
  std::unique_ptr<TDesignSession> FSession;
  std::unique_ptr<TFormDesigner> FDesigner;
  std::unique_ptr<TDesignSession> FNext;
  std::unique_ptr<ExtCtrls::TTimer> FSwap;
};

}  // namespace Designer
