#pragma once

#include <ostream>
#include <string_view>

namespace Designer {

// Writes lines of a command's output, each shown as SysUtils::ShownMessage shows it: a name
// or text read from a file may hold anything, and none of it reaches the terminal raw.
void WriteShownLines(std::ostream& out, std::string_view lines);

}  // namespace Designer
