#pragma once

class QLineEdit;
class QPlainTextEdit;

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

// Binds a read-only display that the scan may rewrite thousands of times a
// second: the edit shows the field's text at the next pass of the event loop.
void bindDisplay(QLineEdit* edit, Field& field);

// Binds a multi-line editor to a form field in both directions.
void bindPlainText(QPlainTextEdit* edit, Field& field);

// The four rules of a preset field (timers, counters, flasher period): a
// change marks the program changed (the field's own rule), a click stops the
// run, leaving the field runs the leave rule, typed keys pass DecCheck.
void installPresetRules(QLineEdit* edit, Field& field, Controller& controller);

} // namespace zendrell::ui
