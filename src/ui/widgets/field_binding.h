#pragma once

class QLineEdit;
class QPlainTextEdit;
class QString;

namespace zendrell {
class Controller;
class Field;
} // namespace zendrell

namespace zendrell::ui {

// Binds a one-line edit to a form field in both directions: user edits set the
// field (running its change rule), texts the program sets show in the edit.
// The field's length limit applies to typing and pasting only: a longer text
// set by the program is shown whole, as the field holds it.
void bindLineEdit(QLineEdit* edit, Field& field);

// The same for an edit that the scan may rewrite thousands of times a second
// while it is hidden (the I/O tester's byte fields follow every commit of the
// output byte, and a run goes on only while their page is not shown): while
// hidden, the edit takes the field's text at the next pass of the event loop
// rather than laying out every text; while shown, at once.
void bindBusyLineEdit(QLineEdit* edit, Field& field);

// Binds a read-only display that the scan may rewrite thousands of times a
// second: the edit shows the field's text at the next pass of the event loop.
void bindDisplay(QLineEdit* edit, Field& field);

// Binds a multi-line editor to a form field in both directions. Lines longer
// than `shownLineLength` (0: no limit) are shown cut, with an ellipsis: the
// editor lays out about half a million characters a second, so a text with a
// line of megabytes would hold the window for many seconds. The field keeps
// the whole text until the user edits the editor, which then holds what it
// shows.
void bindPlainText(QPlainTextEdit* edit, Field& field, int shownLineLength = 0);

// The text with every line longer than `limit` cut to `limit` characters
// followed by an ellipsis.
QString cutLongLines(const QString& text, int limit);

// The four rules of a preset field (timers, counters, flasher period): a
// change marks the program changed (the field's own rule), a click stops the
// run, leaving the field runs the leave rule, typed keys pass the digit filter.
void installPresetRules(QLineEdit* edit, Field& field, Controller& controller);

} // namespace zendrell::ui
