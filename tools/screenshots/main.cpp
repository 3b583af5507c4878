// zendrell-screenshots: the pictures of docs/guide.md, taken of the real
// window on fakes (see guide_tour.h). tools/screenshots.sh runs it.
#include "guide_tour.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform says what it cannot do for a window (raise it, grab
// the keyboard) and Qt that it has no runtime folder; the pictures need
// neither. Everything else is passed on.
void dropOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")) ||
        text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtHandler(type, context, text);
}

} // namespace

int main(int argc, char* argv[])
{
    qtHandler = qInstallMessageHandler(dropOffscreenNotes);
    // The same pictures on every machine: no screen, scale 1, one time zone,
    // dates written day first as the date fields are.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("TZ", "UTC");
    tzset();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zendrell"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));

    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || args[1].startsWith(u'-')) {
        std::cerr << "usage: zendrell-screenshots FOLDER   (writes the guide's pictures there as PNG files)\n";
        return 2;
    }
    if (!QDir().mkpath(args[1])) {
        std::cerr << "zendrell-screenshots: cannot make the folder " << args[1].toStdString() << "\n";
        return 1;
    }
    zendrell::screenshots::GuideTour tour(args[1]);
    const QStringList failures = tour.run();
    for (const QString& f : failures)
        std::cerr << "zendrell-screenshots: " << f.toStdString() << "\n";
    return failures.isEmpty() ? 0 : 1;
}
