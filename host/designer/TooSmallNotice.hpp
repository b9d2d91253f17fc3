#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DesignMetrics.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"

namespace Designer {

// What a screen too small for the palette, the form and the inspector shows in their place:
// how large it must be and how large it is, wrapped to the screen, until it is resized.
class TTooSmallNotice {
 public:
  TTooSmallNotice();
  ~TTooSmallNotice();

  Forms::TForm& Form() { return *FForm; }
  bool Showing() const { return FForm->Visible(); }
  // `need` and `has` in characters by lines of the screen.
  void Show(const TDesignMetrics& metrics, Types::TSize need, Types::TSize has);
  void Hide();
  // A line more under the notice: what the designer asks (whether to quit unsaved changes).
  void Say(const std::string& message);
  std::vector<std::string> Lines() const;

 private:
  std::unique_ptr<Forms::TForm> FForm;
  void Compose();

  std::vector<StdCtrls::TCustomLabel*> FLines;
  TDesignMetrics FMetrics{};
  std::string FNotice;
  std::string FMessage;
};

}  // namespace Designer
