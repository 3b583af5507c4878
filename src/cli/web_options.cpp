/*
 * Parses the web monitor's options, checks their combination and fetches the token that writes
 * need. The steps build on each other through WebOptions: parsing sets the endpoint, the write
 * flag and the file name, the completeness check needs the last argument to have been taken, and
 * loadWebToken acts on the result.
 */
#include "web_options.h"

#include "cli/command_line.h"
#include "cli/secret_file.h"


namespace zendrell {


bool takeWebOption(const QStringList& args, qsizetype& i, WebOptions& options, QString& error)
{
    if (args[i] == u"--http-write") {
        options.writesAllowed = true;
        return true;
    }
    // Taken as an option just to refuse it with a message that names the alternatives; the
    // argument after it is not consumed.
    if (args[i] == u"--http-token") {
        error = QStringLiteral("no token on the command line (others see it): use --http-token-file FILE or %1")
                    .arg(QLatin1String(WebTokenVariable));
        return true;
    }
    std::optional<QString> value;
    if (takeOptionValue(args, i, u"--http", value)) {
        if (!value) {
            error = QStringLiteral("option '--http' requires an argument");
            return true;
        }
        options.endpoint = parseEndpoint(*value, u"--http", &error);
        return true;
    }
    if (takeOptionValue(args, i, u"--http-token-file", value)) {
        if (!value || value->isEmpty())
            error = QStringLiteral("option '--http-token-file' requires an argument");
        else
            options.tokenFile = *value;
        return true;
    }
    return false;
}

bool webOptionsComplete(const WebOptions& options, QString& error)
{
    // Checked after parsing because --http may follow the options that need it. With both of them
    // given, the message names --http-write.
    if (!options.enabled() && (options.writesAllowed || !options.tokenFile.isEmpty())) {
        error = QStringLiteral("%1 needs --http").arg(options.writesAllowed ? QStringLiteral("--http-write")
                                                                           : QStringLiteral("--http-token-file"));
        return false;
    }
    return true;
}

bool loadWebToken(WebOptions& options, const std::function<QByteArray(const char*)>& environment, QString& error)
{
    // A read-only monitor needs no token, so neither the file nor the environment is consulted.
    if (!options.enabled() || !options.writesAllowed)
        return true;
    QByteArray token;
    // A named file takes precedence, and a failure to read it does not fall back to the
    // environment.
    if (!options.tokenFile.isEmpty()) {
        const std::optional<QByteArray> bytes = readSecretFile(options.tokenFile, u"token", error);
        if (!bytes)
            return false;
        token = bytes->trimmed();
    } else {
        token = environment(WebTokenVariable).trimmed();
    }
    // Catches an unset variable, an empty file and a first line of blanks alike, since trimming
    // leaves each of them empty.
    if (token.isEmpty()) {
        error = QStringLiteral("--http-write needs a token: --http-token-file FILE or %1")
                    .arg(QLatin1String(WebTokenVariable));
        return false;
    }
    // The length counts after trimming: 15 bytes with a blank on either side are refused, 16 pass.
    if (token.size() < MinWebTokenBytes) {
        error = QStringLiteral("the web monitor's token is too short: %1 characters at least").arg(MinWebTokenBytes);
        return false;
    }
    // Stored after the last check, so a failed load leaves options.token as it was.
    options.token = token;
    return true;
}

QString webHelpText()
{
    return QStringLiteral(
        "      --http [ADDRESS:]PORT  serve the web monitor on PORT (1-65535) of\n"
        "                   ADDRESS (127.0.0.1 if not given); read-only\n"
        "      --http-write allow the page to write the latches and presets, with\n"
        "                   the token\n"
        "      --http-token-file FILE  the token for writes, from a file only you\n"
        "                   can read (chmod 600), or ZENDRELL_HTTP_TOKEN\n");
}

OptionGroup webOptions(WebOptions& options)
{
    // Both lambdas hold options by reference, so it must outlive the returned group; the second
    // sees what the first has stored.
    return {[&options](const QStringList& args, qsizetype& i, QString& error) {
                return takeResult(takeWebOption(args, i, options, error), error);
            },
            [&options](QString& error) { return webOptionsComplete(options, error); }, webHelpText()};
}

} // namespace zendrell
