/*
 * Carries a caption that outgrows its stack buffer over into one string.
 */
#include "CaptionText.hpp"

namespace Horlan::detail {

void TCaptionText::Spill(std::string_view part) {
  if (FSpilled.IsEmpty()) {
    FSpilled.Reserve(static_cast<int>(FLength + part.size()));
    FSpilled += std::string_view(FText.data(), FLength);
    // With no room left, later non-empty parts all come here.
    FRoom = 0;
  }
  FSpilled += part;
}

}  // namespace Horlan::detail
