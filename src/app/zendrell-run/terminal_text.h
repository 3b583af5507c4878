#pragma once

#include <QString>
#include <QStringView>

namespace zendrell {

// A text as the runner prints it: every control character but the tab (C0,
// DEL and C1, which a terminal would obey and a journal would store as
// written) becomes "\xHH", so a code token, a message, a file name or a port
// name can neither move the cursor, clear the screen, retitle the terminal
// nor break a line in two. Everything else is left as it is.
QString escapeControls(QStringView text);

} // namespace zendrell
