#pragma once

#include "setup/port_map.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace zendrell {

// The places of the machine's port map, first found wins: the user's
// CONFIG/zendrell/ports.conf, then /etc/zendrell/ports.conf (a service's).
QStringList portMapPlaces(const QString& configFolder);

struct PortMapLoad {
    PortMap map;
    QString path;        // the file read; empty when none was found
    QStringList errors;  // one line each: the file refused, or its faulty lines
    // The file could not be had at all (refused, unreadable): no map is used.
    bool failed = false;
};

// Reads the port map at `explicitPath` (--port-map: then only there, and a
// missing file is an error), else at the first of `places` that exists. A
// file another user owns (root excepted) or may write, or that is no regular
// file, is refused unread.
PortMapLoad loadPortMap(const std::optional<QString>& explicitPath, const QStringList& places);

} // namespace zendrell
