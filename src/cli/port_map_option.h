#pragma once

#include "cli/option_group.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zendrell {

// --port-map FILE: the machine's port map to read, in place of
// ~/.config/zendrell/ports.conf or /etc/zendrell/ports.conf. Takes it at
// args[i] (leaving i at its last argument); false when args[i] is another
// argument. A missing file name sets `error`.
bool takePortMapOption(const QStringList& args, qsizetype& i, std::optional<QString>& path, QString& error);

// The option's lines of --help.
QString portMapHelpText();

// The option as a group of an executable's command line.
OptionGroup portMapOption(std::optional<QString>& path);

} // namespace zendrell
