#include "headless_runner.h"

#include "base/errno_text.h"
#include "base/text_elide.h"
#include "engine/conversion_error.h"
#include "engine/startup.h"
#include "platform/port_name.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zendrell {

std::optional<RunnerOptions> parseRunnerArguments(const QByteArrayList& args, QString* error)
{
    // Options are read as text; the code file's name stays as given.
    QStringList texts;
    for (const QByteArray& a : args)
        texts << QFile::decodeName(a);

    RunnerOptions options;
    bool haveFile = false;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QString& a = texts[i];
        PortChoice port;
        QString portError;
        if (takePortOption(texts, i, port, portError)) {
            if (!portError.isEmpty()) {
                *error = elideForDisplay(portError);
                return std::nullopt;
            }
            options.portName = port.name;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            *error = QStringLiteral("unknown option %1").arg(elideForDisplay(a));
            return std::nullopt;
        } else if (!haveFile) {
            options.codeFile = args[i];
            haveFile = true;
        } else {
            *error = QStringLiteral("only one code file can be run, got %1 too").arg(elideForDisplay(a));
            return std::nullopt;
        }
    }
    if (!haveFile) {
        *error = QStringLiteral("no code file given");
        return std::nullopt;
    }
    return options;
}

void StreamDialogs::showMessage(BoxIcon, const QString& title, const QString& text, BoxPlacement)
{
    failed_ = true;
    QString flat = text;
    flat.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = flat.split(u'\n');
    for (QString& line : lines)
        line = elideForDisplay(line);
    err_ << title << ": " << lines.join(u'\n') << Qt::endl;
}

void StreamLogView::logLineChanged(int index)
{
    out_ << controller_.log().line(index) << Qt::endl;
}

int runHeadless(Controller& controller, StreamDialogs& dialogs, const RunnerOptions& options, QTextStream& err,
                const std::function<void()>& runStarting)
{
    // A port that cannot be had is refused before any port is touched.
    if (!portBaseFromName(options.portName)) {
        err << "zendrell-run: bad port " << elideForDisplay(options.portName) << ": "
            << elideForDisplay(ConversionError::invalidInteger(options.portName).report()) << Qt::endl;
        return 1;
    }

    const QString shownName = elideForDisplay(QFile::decodeName(options.codeFile));
    const int fd = ::open(options.codeFile.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err << "zendrell-run: cannot read " << shownName << ": " << errnoText(errno) << Qt::endl;
        return 1;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        err << "zendrell-run: cannot read " << shownName << ": " << file.errorString() << Qt::endl;
        return 1;
    }
    const QString code = QString::fromUtf8(file.readAll());

    // The port asked for takes the place of the start-up default, so that it
    // is the only port selected, opened or written.
    if (!startUp(controller, [&](Controller& c) { c.state().portName = options.portName; }))
        return 1;
    controller.form().code.set(code);
    if (runStarting)
        runStarting();
    controller.run();
    return dialogs.failed() ? 1 : 0;
}

} // namespace zendrell
