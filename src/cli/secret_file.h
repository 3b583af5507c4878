#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

namespace zendrell {

// A secret's file (the broker's password, the web monitor's token) is read
// only when it is a regular file of the user running that nobody else may
// read or write, and small. Its first line, without the line break; nothing,
// with the problem in `error` ("the password file F can be read by others:
// chmod 600 F"), otherwise. `what` names the secret in the problem.
std::optional<QByteArray> readSecretFile(const QString& name, QStringView what, QString& error);

} // namespace zendrell
