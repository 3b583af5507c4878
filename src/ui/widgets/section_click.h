#pragma once

class QDateTimeEdit;

namespace zendrell::ui {

// A click in a date or time picker's text selects the whole section under
// the pointer (hours, minutes, ...), so that digits typed next replace it.
// Left alone, a click between two digits leaves the cursor inside the
// section, where the picker refuses every digit.
void selectSectionOnClick(QDateTimeEdit* picker);

} // namespace zendrell::ui
