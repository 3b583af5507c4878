#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace zendrell {

// The time help box of the Dates page ("Help"): its caption, its text and
// where it opens.
struct TimeHelp {
    static QString caption() { return QStringLiteral("Help with Time..."); }
    // The colour text of the text area.
    static QString background() { return QStringLiteral("$00BBFFFF"); }
    static QStringList lines()
    {
        return {
            QString(),
            QStringLiteral(" To set a Date and Time, click inside the "),
            QStringLiteral(" 'Date & Time  Event' you want to change"),
            QStringLiteral(" and then use the 'Set Date'  and 'Set  Time'"),
            QStringLiteral(" controls. "),
            QString(),
            QStringLiteral(" When the Controller is running, the Event"),
            QStringLiteral(" input  (input 61  to input 68) will  turn on at its"),
            QStringLiteral(" 'On' preset Date and Time."),
            QString(),
            QStringLiteral(" The Event will turn off at its 'Off'  date and time."),
            QString(),
            QStringLiteral(" If you want the Event to stay on indefinitely,"),
            QStringLiteral(" check the Event's checkbox."),
        };
    }
    // The same text as paragraphs, to be wrapped to the box: the lines of
    // one paragraph joined by a blank, the empty lines kept between them.
    static QStringList paragraphs()
    {
        QStringList result;
        QString paragraph;
        const auto flush = [&] {
            if (!paragraph.isEmpty())
                result << paragraph;
            paragraph.clear();
        };
        for (const QString& line : lines()) {
            if (line.isEmpty()) {
                flush();
                result << QString();
                continue;
            }
            if (!paragraph.isEmpty())
                paragraph += QLatin1Char(' ');
            paragraph += line.trimmed();
        }
        flush();
        return result;
    }
    // 300 px right of and 50 px below the main window's top-left corner,
    // 300 x 340.
    static QRect geometry(QPoint mainWindowTopLeft) { return {mainWindowTopLeft + QPoint(300, 50), QSize(300, 340)}; }
};

} // namespace zendrell
