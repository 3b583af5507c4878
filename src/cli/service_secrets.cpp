/*
 * Loads the broker's password when MQTT is enabled, then the web token; a failed password ends the
 * loading first.
 */
#include "service_secrets.h"

namespace zendrell {

bool loadServiceSecrets(MqttOptions& mqtt, WebOptions& web, QString& error)
{
    const auto environment = [](const char* name) { return qgetenv(name); };
    if (mqtt.enabled() && !loadMqttPassword(mqtt, environment, error))
        return false;
    return loadWebToken(web, environment, error);
}

} // namespace zendrell
