#include "ui_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>

namespace zendrell::ui {

QFont fixedFont(bool bold)
{
    // The platform's fixed face; where it resolves to a proportional face
    // (some platforms have no "monospace" alias), the first common
    // fixed-pitch family that is installed.
    static const QFont fixed = [] {
        QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        f.setStyleHint(QFont::Monospace);
        if (QFontInfo(f).fixedPitch())
            return f;
        for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Nimbus Mono PS", "Courier New",
                                   "FreeMono", "Courier"}) {
            QFont g = f;
            g.setFamily(QString::fromLatin1(family));
            if (QFontInfo(g).fixedPitch())
                return g;
        }
        return f;
    }();
    QFont f = fixed;
    f.setBold(bold);
    return f;
}

QFont boldFont(const QFont& base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

} // namespace zendrell::ui
