#pragma once

class QPlainTextEdit;

namespace zendrell::ui {

// When the pointer rests on a line of the code editor that the highlighter
// marked, a tooltip gives the reasons; on any other line none shows.
void installCodeLineTips(QPlainTextEdit* editor);

} // namespace zendrell::ui
