#include "time_help_box.h"

#include "box_bounds.h"
#include "calendar/time_help.h"
#include "ui/widgets/calendar_colours.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace zendrell::ui {

namespace {

// Below this the text would be too small to read; it scrolls instead.
constexpr qreal SmallestPointSize = 6.0;

// The height of the paragraphs wrapped to `width` as the text view lays them
// out: a paragraph's lines, each with its leading.
qreal wrappedHeight(const QStringList& paragraphs, const QFont& font, const QTextOption& option, qreal width)
{
    qreal height = 0;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(width);
            height += line.height();
        }
        layout.endLayout();
    }
    return height;
}

} // namespace

TimeHelpBox::TimeHelpBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      text_(new QPlainTextEdit(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("timeHelpBox"));
    setWindowTitle(TimeHelp::caption());
    setModal(false);
    text_->setReadOnly(true);
    // Its sentences wrapped to the box, in type small enough for the whole
    // text to show: the lines read without scrolling either way (a word is
    // broken only where it alone is wider).
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setPlainText(TimeHelp::paragraphs().join(QLatin1Char('\n')));
    fitText();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_, 1);
    layout->addWidget(ok_, 0, Qt::AlignHCenter);
    connect(ok_, &QPushButton::clicked, this, &QDialog::hide);
}

void TimeHelpBox::fitText()
{
    QFont font = this->font();
    font.setBold(true);
    const qreal margin = text_->document()->documentMargin();
    const QRect area = text_->contentsRect();
    const qreal width = area.width() - 2 * margin;
    const qreal height = area.height() - 2 * margin;
    const QTextOption option = text_->document()->defaultTextOption();
    const QStringList paragraphs = TimeHelp::paragraphs();
    if (width > 0 && height > 0) {
        qreal size = font.pointSizeF();
        while (size > SmallestPointSize && wrappedHeight(paragraphs, font, option, width) > height) {
            size = std::max(SmallestPointSize, size - 0.5);
            font.setPointSizeF(size);
        }
    }
    text_->setFont(font);
}

void TimeHelpBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitText();
}

void TimeHelpBox::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitText();
}

void TimeHelpBox::showBeside(QWidget* mainWindow)
{
    paintFieldBackground(text_, colourFromText(TimeHelp::background()));
    const QPoint topLeft = mainWindow ? mainWindow->window()->frameGeometry().topLeft() : QPoint();
    const QRect g = TimeHelp::geometry(topLeft);
    resize(clientSizeForBounds(mainWindow, g.size()));
    move(g.topLeft());
    show();
}

} // namespace zendrell::ui
