#pragma once

namespace Designer {

// When HOROLAN_FAKE_NOW holds a local date and time (2027-03-05T14:07:00), the whole run sees
// the clock standing at that moment, so previews and end-to-end tests show known texts.
// TInputError for a value that is not such a moment.
void InstallClockFromEnvironment();

}  // namespace Designer
