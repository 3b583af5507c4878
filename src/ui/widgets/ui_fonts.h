#pragma once

#include <QFont>

namespace zendrell::ui {

// The fixed-pitch face of the code editor, the event log, the message texts
// and the header line; pixel sizes follow the font, not the other way round.
QFont fixedFont(bool bold = false);

// The window's bold face (labels, counter displays, the file label).
QFont boldFont(const QFont& base);

} // namespace zendrell::ui
