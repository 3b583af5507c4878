/*
 * Keeps one dialog for repeated use: callers fill it with setText(), size and move it with
 * placeOver(), then block in showModally(). The text's height follows the box's height through
 * fitText(), which runs at construction, at each placing and at each resize.
 */
#include "information_box.h"

#include "box_bounds.h"

#include <QLabel>
#include <QToolButton>
#include <algorithm>

namespace zendrell::ui {

namespace {
constexpr QRect TextArea{16, 8, 153, 57};
constexpr QRect OkArea{192, 32, 25, 25};
constexpr int BottomMargin = 4;
} // namespace

InformationBox::InformationBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      text_(new QLabel(this)),
      ok_(new QToolButton(this))
{
    setObjectName(QStringLiteral("informationBox"));
    setWindowTitle(QStringLiteral("Information"));
    setModal(true);
    // Plain text shows a caller's "<" or "&" as written, never as markup.
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ok_->setText(QStringLiteral("OK"));
    ok_->setGeometry(OkArea);
    connect(ok_, &QToolButton::clicked, this, &QDialog::accept);
    setFixedSize(InitialSize);
    fitText();
}

void InformationBox::setText(const QString& text)
{
    text_->setText(text);
}

QString InformationBox::text() const
{
    return text_->text();
}

// Without a main window, `size` becomes the client size and `offset` counts from the point (0, 0).
void InformationBox::placeOver(const QWidget* mainWindow, QPoint offset, QSize size)
{
    setFixedSize(clientSizeForBounds(mainWindow, size));
    // A hidden widget gets its resize event only when it is shown, so the text is fitted here as
    // well.
    fitText();
    const QPoint corner = mainWindow ? mainWindow->window()->frameGeometry().topLeft() : QPoint();
    move(corner + offset);
}

void InformationBox::showModally()
{
    exec();
}

// The text keeps its place and width; a taller box gives it more lines, which
// a larger desktop font than the box was drawn for may need.
void InformationBox::fitText()
{
    // The first size, 69 px high, leaves 69 - 8 - 4 = 57, the drawn height; a height of 100 gives
    // 88.
    text_->setGeometry(TextArea.x(), TextArea.y(), TextArea.width(),
                       std::max(TextArea.height(), height() - TextArea.y() - BottomMargin));
}

void InformationBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitText();
}

} // namespace zendrell::ui
