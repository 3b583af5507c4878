/*
 * Shows a modal box whose parts sit at fixed pixel places, with a picture painted in code. The
 * constructor picks the name's font, measures the name's height and keeps in nameOverflow_ how far
 * the parts below must move down. showOver() adds the same amount to the box's height, so that the
 * moved button still fits.
 */
#include "about_box.h"

#include "box_bounds.h"

#include "lamp.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

namespace zendrell::ui {

namespace {

constexpr int NameWidth = 249;
constexpr int VersionTop = 35;

// A 32 x 32 picture of a parallel port connector with two lit pins, drawn
// crisp at the screen's scale.
QPixmap picture(qreal scale)
{
    QPixmap pm(QSize(32, 32) * scale);
    // At scale 1.5 the pixmap holds 48 x 48 pixels. The ratio is set before the painter starts, so
    // that all drawing below can use 32 x 32 coordinates.
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shell;
    shell.moveTo(2, 8);
    shell.lineTo(30, 8);
    shell.lineTo(26, 24);
    shell.lineTo(6, 24);
    shell.closeSubpath();
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(QColor(200, 200, 210));
    p.drawPath(shell);
    for (int i = 0; i < 7; ++i) {
        // Seven pins stand at x = 7 to 25, with those at 10 and 19 lit.
        p.setBrush(i == 1 || i == 4 ? Lamp::OnColour : Lamp::OffColour);
        p.setPen(QPen(QColor(60, 60, 60), 0.8));
        p.drawEllipse(QPointF(7 + i * 3, 13), 1.2, 1.2);
    }
    // The lower row is shifted by half a step, 8.5 to 23.5, so its pins sit between the upper
    // ones.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(Lamp::OffColour);
        p.drawEllipse(QPointF(8.5 + i * 3, 19), 1.2, 1.2);
    }
    return pm;
}

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      name_(new QLabel(QStringLiteral("Zendrell Parallel Port Controller"), this)),
      version_(new QLabel(QStringLiteral("Version 3.0"), this)),
      picture_(new QLabel(this)),
      ok_(new QPushButton(QStringLiteral("OK"), this))
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("About...."));
    setModal(true);

    // The name in bold, half as large again as the box's type, or as large
    // as still fits on one line of 249 px.
    const QString name = name_->text();
    QFont big = font();
    big.setBold(true);
    // A font sized in pixels reports a point size of -1; 9 points then serve as the base.
    const qreal base = big.pointSizeF() > 0 ? big.pointSizeF() : 9.0;
    // From a base of 9 this tries 13.5, 13.0 and so on down to 9.0. If even that is too wide, the
    // base size stays and the name wraps.
    for (qreal size = base * 1.5; size >= base; size -= 0.5) {
        big.setPointSizeF(size);
        if (QFontMetrics(big).horizontalAdvance(name) <= NameWidth)
            break;
    }
    name_->setFont(big);
    name_->setWordWrap(true);
    name_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int nameHeight = name_->heightForWidth(NameWidth);
    name_->setGeometry(16, 8, NameWidth, nameHeight);
    // A name 27 px high or less ends above the version line and moves nothing; one of 40 px moves
    // the rest down by 13.
    nameOverflow_ = std::max(0, 8 + nameHeight - VersionTop);

    const int dy = nameOverflow_;
    version_->setGeometry(16, VersionTop + dy, version_->sizeHint().width(), version_->sizeHint().height());
    picture_->setPixmap(picture(devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0));
    picture_->setGeometry(112, 40 + dy, 32, 32);
    ok_->setGeometry(224, 80 + dy, 75, 25);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(DrawnSize + QSize(0, dy));
}

// The overflow is added after the minimum is applied, so it counts whichever size wins. Without a
// main window the box is not moved.
void AboutBox::showOver(QWidget* mainWindow)
{
    // Never smaller than drawn, whatever frame the desktop gives it.
    setFixedSize(clientSizeForBounds(mainWindow, ShownSize).expandedTo(DrawnSize) + QSize(0, nameOverflow_));
    if (mainWindow)
        move(mainWindow->window()->frameGeometry().topLeft() + QPoint(50, 100));
    exec();
}

} // namespace zendrell::ui
