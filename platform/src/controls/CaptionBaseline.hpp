#pragma once

#include <optional>

#include "vcl/Graphics.hpp"
#include "vcl/System.hpp"
#include "vcl/Types.hpp"

namespace Controls {

// The baseline of a control's one-line caption, from the control's top: where the caption's
// drawing puts its top (`captionTop` of the text's height) and the font's ascent below it, as
// the screen measures them; none for an empty caption.
template <class TCaptionTop>
std::optional<int> CaptionBaseline(const System::AnsiString& caption,
                                   const Graphics::TFontData& font, TCaptionTop captionTop) {
  if (caption.IsEmpty())
    return std::nullopt;
  Graphics::TSurface& screen = Graphics::ScreenSurface();
  return Types::SaturatingAdd(captionTop(screen.TextExtent(caption, font).cy),
                              screen.TextAscent(font));
}

}  // namespace Controls
