/*
 * Both kinds of box take the same path: the text is shortened, the box is built over window_,
 * placed, handed to beforeShow and run. Each box lives on the stack, so a hook must not keep its
 * reference after the box closes.
 */
#include "qt_dialogs.h"

#include <QMessageBox>

namespace zendrell::ui {

QString QtDialogs::shownText(const QString& text)
{
    // Cutting first also keeps the replacement below short: 5000 characters become 4000 and the
    // ellipsis.
    QString shown = text.size() > ShownLength ? text.left(ShownLength) + QChar(0x2026) : text;
    // The controller's texts break lines with CR LF; a label wants LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QPoint QtDialogs::position(BoxPlacement placement) const
{
    if (placement != BoxPlacement::ProgramError || !window_)
        return {};
    // Both corners are the outer (frame) corners, as a window's position is.
    return window_->pos() + QPoint(30, 100);
}

void QtDialogs::place(QMessageBox& box, BoxPlacement placement) const
{
    // Texts may hold "<" or "&", which automatic detection could take for markup.
    box.setTextFormat(Qt::PlainText);
    // Other placements skip the move, since their null point would put the box at the screen's
    // origin instead of leaving the place to Qt.
    if (placement == BoxPlacement::ProgramError && window_)
        box.move(position(placement));
}

void QtDialogs::showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement)
{
    const QMessageBox::Icon shown = icon == BoxIcon::Error         ? QMessageBox::Critical
                                    : icon == BoxIcon::Information ? QMessageBox::Information
                                                                   : QMessageBox::Question;
    QMessageBox box(shown, title, shownText(text), QMessageBox::Ok, window_);
    place(box, placement);
    if (beforeShow)
        beforeShow(box);
    box.exec();
}

Answer QtDialogs::ask(const QString& title, const QString& text, BoxPlacement placement)
{
    QMessageBox box(QMessageBox::Question, title, shownText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, window_);
    // Names the button that Escape and the close control stand for.
    box.setEscapeButton(QMessageBox::Cancel);
    place(box, placement);
    if (beforeShow)
        beforeShow(box);
    box.exec();
    // Known only once exec() has returned. Whatever is neither Yes nor No, a null button included,
    // counts as Cancel.
    const QAbstractButton* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes))
        return Answer::Yes;
    if (clicked == box.button(QMessageBox::No))
        return Answer::No;
    return Answer::Cancel;
}

} // namespace zendrell::ui
