#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Designer {

// `text` in lines of at most `width` characters, broken at spaces where there are any; the
// spaces at a break go.
std::vector<std::string> WrapAtSpaces(std::string_view text, std::size_t width);

}  // namespace Designer
