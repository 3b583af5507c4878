/*
 * Hands out fonts by value, so setting bold changes a copy, never the system font or `base`.
 */
#include "ui_fonts.h"

#include <QFontDatabase>

namespace zendrell::ui {

QFont fixedFont(bool bold)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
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
