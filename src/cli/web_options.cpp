#include "web_options.h"

#include "base/errno_text.h"
#include "cli/command_line.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {

namespace {

constexpr qsizetype MaxTokenFileBytes = 4096;

// The whole of a small secret file, or nothing and why: it must be a regular
// file of the user running, that nobody else may read or write.
std::optional<QByteArray> readSecretFile(const QString& name, QString& error)
{
    const QByteArray path = name.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        error = QStringLiteral("cannot read the token file %1: %2").arg(name, errnoText(errno));
        return std::nullopt;
    }
    struct stat st {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = QStringLiteral("the token file %1 is no regular file").arg(name);
    } else if (st.st_uid != ::geteuid()) {
        error = QStringLiteral("the token file %1 belongs to another user").arg(name);
    } else if (st.st_mode & (S_IRWXG | S_IRWXO)) {
        error = QStringLiteral("others may read or write the token file %1: chmod 600 %1").arg(name);
    } else if (st.st_size > MaxTokenFileBytes) {
        error = QStringLiteral("the token file %1 is too long for a token").arg(name);
    } else {
        QByteArray data(MaxTokenFileBytes + 1, '\0');
        qsizetype got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, data.data() + got, static_cast<size_t>(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = QStringLiteral("cannot read the token file %1: %2").arg(name, errnoText(errno));
                got = -1;
            }
            if (n <= 0 || (got += n) == data.size())
                break;
        }
        if (got >= 0) {
            data.truncate(got);
            bytes = data;
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

bool takeWebOption(const QStringList& args, qsizetype& i, WebOptions& options, QString& error)
{
    if (args[i] == u"--http-write") {
        options.writesAllowed = true;
        return true;
    }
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
    if (!options.enabled() && (options.writesAllowed || !options.tokenFile.isEmpty())) {
        error = QStringLiteral("%1 needs --http").arg(options.writesAllowed ? QStringLiteral("--http-write")
                                                                           : QStringLiteral("--http-token-file"));
        return false;
    }
    return true;
}

bool loadWebToken(WebOptions& options, const std::function<QByteArray(const char*)>& environment, QString& error)
{
    if (!options.enabled() || !options.writesAllowed)
        return true;
    QByteArray token;
    if (!options.tokenFile.isEmpty()) {
        const std::optional<QByteArray> bytes = readSecretFile(options.tokenFile, error);
        if (!bytes)
            return false;
        token = bytes->left(bytes->indexOf('\n') < 0 ? bytes->size() : bytes->indexOf('\n')).trimmed();
    } else {
        token = environment(WebTokenVariable).trimmed();
    }
    if (token.isEmpty()) {
        error = QStringLiteral("--http-write needs a token: --http-token-file FILE or %1")
                    .arg(QLatin1String(WebTokenVariable));
        return false;
    }
    if (token.size() < MinWebTokenBytes) {
        error = QStringLiteral("the web monitor's token is too short: %1 characters at least").arg(MinWebTokenBytes);
        return false;
    }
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
    return {[&options](const QStringList& args, qsizetype& i, QString& error) {
                return takeResult(takeWebOption(args, i, options, error), error);
            },
            [&options](QString& error) { return webOptionsComplete(options, error); }, webHelpText()};
}

} // namespace zendrell
