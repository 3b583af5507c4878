#pragma once

#include <QString>
#include <QStringList>

namespace zendrell {

// Text from any system: CR LF, a lone CR and a lone LF each count as one line
// break.

// The pieces between line breaks: a text with n breaks gives n + 1 pieces, so
// a text ending in a break ends in an empty piece and joining the pieces with
// one break gives the text back with its breaks made alike.
QStringList splitLines(QStringView text);

// The text with every line break written as CR LF.
QString withCrLf(QStringView text);

} // namespace zendrell
