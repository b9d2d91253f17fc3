#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backends/TerminalCellScreen.hpp"
#include "backends/TerminalGeometry.hpp"
#include "vcl/Backends.hpp"
#include "vcl/Controls.hpp"
#include "vcl/Graphics.hpp"

namespace Backends {

// Lays the shown forms into the cell screen: each in a frame at its place with its caption as
// the frame's title, the form's drawing and its controls' inside. Each control's latest drawing
// is kept as cells, recorded while it paints on this surface, so that any part of the screen
// can be composed again. A paint marks the cells it may have changed, before and after, as
// invalid on the cell screen; a composition lays only those again.
class TFrameComposer final : public Graphics::TSurface {
 public:
  // A form's frame: its place and size in cells, the border around its client area.
  struct TFrame {
    const Controls::TWinControl* Form;
    std::string Caption;
    std::int64_t Left = 0;  // the border's top left cell
    std::int64_t Top = 0;
    std::int64_t Columns = 0;  // the client area's
    std::int64_t Rows = 0;
    bool Shown = false;  // at the last composition
    TWideRect Outer() const { return {Left, Top, Left + Columns + 2, Top + Rows + 2}; }
  };

  TFrameComposer(TCellScreen& screen, TTerminalColors colors, bool utf8);

  // Records what `control` draws from now until EndPaint; a control on no form records nothing.
  void BeginPaint(const Controls::TControl& control);
  // Whether a drawing was being recorded; it is over, and the cells it covered are invalid.
  bool EndPaint();
  void Forget(const Controls::TControl& control);
  // The frames stand in another order and the active one's edge changes: all is laid again.
  void SetActive(const Controls::TWinControl* form);

  // The invalid cells blank, then every shown form laid into them, the active one last; a
  // frame that was shown or hidden since the last composition makes its cells invalid first.
  // Whether anything was to be composed.
  bool Compose();
  // What compositions cost so far: how many there were, and how many frames they laid.
  int Compositions() const { return FCompositions; }
  int FrameCompositions() const { return FFrameCompositions; }
  // The frame of `form` when it is shown, and the frontmost shown frame at a cell.
  const TFrame* ShownFrame(const Controls::TWinControl* form) const;
  const TFrame* FrameAt(std::int64_t column, std::int64_t row) const;
  // The cells that frames covered at the last composition, from the top left.
  Types::TSize Extent() const { return FExtent; }

  void FillRect(const Types::TRect& rect, Graphics::TColor color) override;
  void TextOut(int x, int y, std::string_view text, const Graphics::TFontData& font) override;
  Types::TSize TextExtent(std::string_view text, const Graphics::TFontData& font) override;
  int TextAscent(const Graphics::TFontData& font) override;
  // A cell is the least a terminal shows: the dot is a faint point in the cell that holds the
  // pixel, over what is drawn there.
  void Dot(int x, int y, Graphics::TColor color) override;
  void StretchDraw(const Types::TRect& rect, const Graphics::TBitmap& picture) override;
  bool KeepsAllBut(const Types::TRect& rect) override;

 private:
  struct TPlacedCell {
    int Column;  // of the screen
    int Row;
    TCell Cell;
    bool OwnBackground;  // false for text, which shows the background drawn under it
  };
  // One control's latest drawing; only its cells on the screen are kept.
  struct TLayer {
    const Controls::TControl* Control = nullptr;
    const Controls::TWinControl* Form = nullptr;  // the window it was drawn on
    Types::TRect Clip;                            // the control's cells on the screen
    // The screen cell of the form's client cell (0, 0), which form pixels are counted from.
    std::int64_t OriginColumn = 0;
    std::int64_t OriginRow = 0;
    std::vector<TPlacedCell> Cells;
    // Whether any of its text has a colour of its own, which puts its form in real colours;
    // found once, when the drawing ends.
    bool TextInColour = false;
  };

  // The recorded control's cells as this paint draws them: its last drawing dropped at the
  // first thing drawn.
  std::vector<TPlacedCell>& Drawing();
  TFrame& FrameOf(const Controls::TWinControl& form);
  void InvalidateFrame(const TFrame& frame);
  // Calls `visit` for each shown frame from the back to the front: the active one last.
  template <class Visit>
  void ForEachShownFrame(const Visit& visit) const;
  void ComposeFrame(const TFrame& frame);
  // Whether any showing control of the frame has text in a colour of its own.
  bool InOwnColours(const TFrame& frame) const;
  // Gathers the layers of the frame's showing controls whose cells meet the invalid ones,
  // back to front, into FShownLayers.
  void GatherShownLayers(const TFrame& frame, const Types::TRect& invalid);
  void ComposeTitle(const TFrame& frame, bool active);

  TCellScreen& FScreen;
  TTerminalColors FColors;
  bool FUtf8;
  std::vector<TFrame> FFrames;  // in the order the forms first drew
  const Controls::TWinControl* FActive = nullptr;
  std::unordered_map<const Controls::TControl*, TLayer> FLayers;
  // Every layer, so that a composition looks at the bounds of each without walking the forms'
  // controls; the map keeps them where they are.
  std::vector<TLayer*> FLayerList;
  // The forms drawn in their real colours at their last composition.
  std::unordered_set<const Controls::TWinControl*> FInOwnColours;
  std::vector<const TLayer*> FShownLayers;  // kept between compositions, so that they allocate
                                            // nothing once grown
  // A shown layer and where its control stands: its place among its parent's controls at each
  // level down from the form, as far as four levels go.
  struct TDrawOrder {
    const TLayer* Layer;
    std::array<std::uint32_t, 4> Places;
    std::size_t Depth;
  };
  std::vector<TDrawOrder> FShownOrder;  // as FShownLayers, kept between compositions
  TLayer* FCurrent = nullptr;
  Types::TRect FCurrentBefore;  // the cells the recorded control covered before this paint
  bool FCurrentFresh = false;   // its last drawing is gone, or kept in part
  std::optional<Types::TRect> FCurrentPart;  // the cells a paint of part of it draws
  Types::TSize FExtent;
  int FCompositions = 0;
  int FFrameCompositions = 0;
};

}  // namespace Backends
