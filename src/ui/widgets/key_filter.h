#pragma once

class QChar;
class QLineEdit;

namespace zendrell::ui {

// Applies a key filter of the core (digitKeyFilter, hexKeyFilter) to every
// character typed into the edit: a character the filter turns into the null
// character is swallowed, one it changes is typed as changed. Keys without a
// character (arrows, Home, End), Delete, and Tab (which moves the focus) act
// as usual; pasting is not a key and is not filtered.
void installKeyFilter(QLineEdit* edit, QChar (*filter)(QChar));

} // namespace zendrell::ui
