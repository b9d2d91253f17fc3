#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "vcl/System.hpp"

// The module's own helpers: the export namer gives the names of a detail namespace no export.
namespace Horlan::detail {

// A caption as it is written, part after part: on the stack while it fits, as every caption
// does but one with a very long time separator, which goes on in a string of the platform's.
// Building a caption to compare with the one shown thus takes no memory of the heap.
class TCaptionText {
 public:
  void Append(std::string_view part) {
    if (part.size() <= FRoom) {
      if (!part.empty())  // an empty view may have no characters at all to point at
        std::memcpy(FText.data() + FLength, part.data(), part.size());
      FLength += part.size();
      FRoom -= part.size();
    } else {
      Spill(part);
    }
  }
  std::string_view View() const {
    return FSpilled.IsEmpty() ? std::string_view(FText.data(), FLength) : FSpilled.View();
  }
  std::size_t Length() const { return View().size(); }

 private:
  // Out of the way of the parts that fit: from here on every part goes to the string.
  void Spill(std::string_view part);

  std::array<char, 64> FText;  // the first FLength characters are the text
  std::size_t FLength = 0;
  std::size_t FRoom = FText.size();  // left on the stack; none once the text went to the string
  System::AnsiString FSpilled;       // the whole text, once it no longer fits
};

}  // namespace Horlan::detail
