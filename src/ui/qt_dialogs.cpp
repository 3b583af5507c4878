#include "qt_dialogs.h"

#include <QMessageBox>

namespace zendrell::ui {

QString QtDialogs::shownText(const QString& text)
{
    // Cutting first keeps the replacement below cheap, as it scans at most 4001 characters.
    QString shown = text.size() > ShownLength ? text.left(ShownLength) + QChar(0x2026) : text;
    // The controller's texts break lines with CR LF; a label wants LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// A window at (200, 50) puts a ProgramError box at (230, 150).
QPoint QtDialogs::position(BoxPlacement placement) const
{
    if (placement != BoxPlacement::ProgramError || !window_)
        return {};
    // Both corners are the outer (frame) corners, as a window's position is.
    return window_->pos() + QPoint(30, 100);
}

void QtDialogs::showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement)
{
    QMessageBox box(icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::Information, title, shownText(text),
                    QMessageBox::Ok, window_);
    box.setTextFormat(Qt::PlainText);
    if (placement == BoxPlacement::ProgramError && window_)
        box.move(position(placement));
    if (beforeShow)
        beforeShow(box);
    box.exec();
}

} // namespace zendrell::ui
