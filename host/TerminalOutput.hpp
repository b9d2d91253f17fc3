#pragma once

#include <string>

namespace Designer {

// Whether standard output is a terminal that shows colours given as escape sequences (on
// Windows a console, asked to take them); pictures are drawn there, and only there.
bool OutputShowsColorText();
// Writes UTF-8 text with escape sequences where OutputShowsColorText said it is shown.
void PrintColorText(const std::string& text);

}  // namespace Designer
