#pragma once

namespace Designer {

// Whether standard output is a terminal that shows colours given as escape sequences (on
// Windows a console, asked to take them); pictures are drawn there, and only there.
bool OutputShowsColorText();

}  // namespace Designer
