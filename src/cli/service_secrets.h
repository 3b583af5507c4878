#pragma once

#include "cli/mqtt_options.h"
#include "cli/web_options.h"

#include <QString>

namespace zendrell {

// The broker's password and the web monitor's token, which both executables
// need before they start: from files only their owner reads, or the
// environment, never the command line. False with the problem in `error`.
bool loadServiceSecrets(MqttOptions& mqtt, WebOptions& web, QString& error);

} // namespace zendrell
