/*
 * Fills a modeless, read-only text box once with the caption and lines that TimeHelp supplies,
 * then colours and places it afresh at each showBeside. OK merely hides the dialog, so the same
 * object can be shown again.
 */
#include "time_help_box.h"

#include "box_bounds.h"
#include "calendar/time_help.h"
#include "calendar_colours.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zendrell::ui {

TimeHelpBox::TimeHelpBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      text_(new QPlainTextEdit(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("timeHelpBox"));
    setWindowTitle(TimeHelp::caption());
    setModal(false);
    text_->setReadOnly(true);
    // Wrapped to the box, whatever the font: the lines read without
    // scrolling sideways (a word is broken only where it alone is wider).
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setPlainText(TimeHelp::lines().join(QLatin1Char('\n')));
    QFont bold = text_->font();
    bold.setBold(true);
    text_->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    connect(ok_, &QPushButton::clicked, this, &QDialog::hide);
}

void TimeHelpBox::showBeside(QWidget* mainWindow)
{
    paintFieldBackground(text_, colourFromText(TimeHelp::background()));
    // Without a main window the place is worked out from the point (0, 0).
    const QPoint topLeft = mainWindow ? mainWindow->window()->frameGeometry().topLeft() : QPoint();
    const QRect g = TimeHelp::geometry(topLeft);
    // On a top-level window resize takes the size without the frame while move places the frame's
    // corner, so only the size goes through clientSizeForBounds.
    resize(clientSizeForBounds(mainWindow, g.size()));
    move(g.topLeft());
    show();
}

} // namespace zendrell::ui
