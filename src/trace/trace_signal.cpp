/*
 * Builds a signal's name in one pass over its label, so that the name stays one word of lower-case
 * ASCII.
 */
#include "trace_signal.h"

namespace zendrell {

QString traceSignalName(int id, const QString& label)
{
    const TraceSignalInfo info = traceSignalInfo(id);
    QString name = QLatin1String(info.prefix) + QString::number(info.point);
    bool gap = true; // a "_" before the label's first word
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool plain = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (plain || (u >= u'A' && u <= u'Z')) {
            // The "_" waits for the next word, so trailing marks leave none: "Door  2!" on input 1
            // gives "in1_door_2".
            if (gap)
                name += u'_';
            name += QChar(plain ? u : static_cast<char16_t>(u - u'A' + u'a'));
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

} // namespace zendrell
