#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "DesignMetrics.hpp"
#include "vcl/Forms.hpp"
#include "vcl/StdCtrls.hpp"

namespace Designer {

// One key of the designer and what it does.
struct TKeyHelp {
  std::string_view Keys;
  std::string_view Does;
};

// The windows whose keys the designer tells.
enum class TKeysOf : std::uint8_t { Palette, Form, Inspector, Objects };

// Every key of one window, then those that work anywhere.
std::vector<TKeyHelp> KeysOf(TKeysOf window);
// The short hint for the window that has the keys, which the hint line shows.
std::string_view HintOf(TKeysOf window);

// The list of keys that F1 shows: a window over the others, a line a key, until any key.
class TKeysWindow {
 public:
  TKeysWindow();
  ~TKeysWindow();

  Forms::TForm& Form() { return *FForm; }
  bool Showing() const { return FForm->Visible(); }
  // Shows the keys of `window`, in the middle of the screen, with the keys.
  void Show(TKeysOf window, const TDesignMetrics& metrics);
  void Hide();
  // The lines shown, for whoever checks them.
  std::vector<std::string> Lines() const;

 private:
  std::unique_ptr<Forms::TForm> FForm;
  std::vector<StdCtrls::TCustomLabel*> FLines;
};

}  // namespace Designer
