#pragma once

#include "cli/modbus_options.h"
#include "cli/option_group.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zendrell {

// The web monitor's options of zendrell and zendrell-run.
struct WebOptions {
    std::optional<ModbusEndpoint> endpoint; // --http [ADDRESS:]PORT: off without it (127.0.0.1 unless named)
    bool writesAllowed = false;             // --http-write
    QString tokenFile;                      // --http-token-file
    // The token writes need, from the file or ZENDRELL_HTTP_TOKEN (loadWebToken).
    QByteArray token;

    bool enabled() const { return endpoint.has_value(); }
};

// The environment variable that may hold the token.
inline constexpr char WebTokenVariable[] = "ZENDRELL_HTTP_TOKEN";
// A token shorter than this is refused: it could be guessed.
inline constexpr int MinWebTokenBytes = 16;

// Takes --http [ADDRESS:]PORT, --http-write or --http-token-file FILE at
// args[i] (a value also as "--option=VALUE"), leaving i at its last argument.
// Returns false when args[i] is none of them; sets `error` for a bad value.
bool takeWebOption(const QStringList& args, qsizetype& i, WebOptions& options, QString& error);

// After the last argument: --http-write and --http-token-file need --http.
bool webOptionsComplete(const WebOptions& options, QString& error);

// With --http-write, the token from --http-token-file (a regular file that
// only its owner, the user running, may read or write) or the environment;
// writes without a token are refused. Its first line, without blanks around.
bool loadWebToken(WebOptions& options, const std::function<QByteArray(const char*)>& environment, QString& error);

// The options' lines of --help, each ending in a line break.
QString webHelpText();

// The options as a group of an executable's command line.
OptionGroup webOptions(WebOptions& options);

} // namespace zendrell
