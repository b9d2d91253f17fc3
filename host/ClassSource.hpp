#pragma once

namespace Designer {

// Makes the component classes that forms may hold known to the class registry. This is the one
// place that decides where they come from.
void LoadComponentClasses();

}  // namespace Designer
