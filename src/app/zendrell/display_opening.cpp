/*
 * Puts its own Qt message handler in place while the display is being opened, then restores the
 * previous one and replays the queued messages in order. The queue is a function-local static
 * because a Qt message handler is a plain function, with no object to keep it in.
 */
#include "display_opening.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace zendrell {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

QList<HeldMessage>& heldMessages()
{
    static QList<HeldMessage> held;
    return held;
}

void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const bool noDisplayNamed = qEnvironmentVariableIsEmpty("DISPLAY")
                                    && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                                    && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
        std::fputs(noDisplayNamed ? "zendrell: cannot open a display (DISPLAY and WAYLAND_DISPLAY are not set)\n"
                                  : "zendrell: cannot open a display\n",
                   stderr);
        // `_exit` skips stdio's own flushing, so the line is pushed out first.
        std::fflush(stderr);
        ::_exit(1);
    }
    heldMessages().push_back({type, QByteArray(context.category), text});
}

} // namespace

DisplayOpening::DisplayOpening() : previous_(qInstallMessageHandler(whileOpening)) {}

DisplayOpening::~DisplayOpening() { opened(); }

void DisplayOpening::opened()
{
    // The destructor calls this too; the flag keeps a second call from installing the old handler
    // again.
    if (restored_)
        return;
    restored_ = true;
    // Restored before the replay, so that a message raised meanwhile is not queued again.
    qInstallMessageHandler(previous_);
    for (const HeldMessage& m : std::exchange(heldMessages(), {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.constData());
        if (previous_)
            previous_(m.type, context, m.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(m.text));
    }
}

} // namespace zendrell
