#pragma once

class QChar;
class QLineEdit;

namespace zendrell::ui {

// Applies a key filter of the core (digitKeyFilter, hexKeyFilter) to every
// character typed into the edit: a character the filter turns into the null
// character is swallowed, one it changes is typed as changed. Keys without a
// character (arrows, Home, End), Delete, Tab (which moves the focus) and the
// editing shortcuts (select all, copy, cut, paste, undo, redo) act as usual;
// what a paste or a drop brings passes the filter character by character.
void installKeyFilter(QLineEdit* edit, QChar (*filter)(QChar));

} // namespace zendrell::ui
