#include "about_box.h"

#include "lamp.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

namespace zendrell::ui {

namespace {

// A 32 x 32 picture of a parallel port connector with two lit pins, drawn
// crisp at the screen's scale.
QPixmap picture(qreal scale)
{
    QPixmap pm(QSize(32, 32) * scale);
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
        p.setBrush(i == 1 || i == 4 ? Lamp::OnColour : Lamp::OffColour);
        p.setPen(QPen(QColor(60, 60, 60), 0.8));
        p.drawEllipse(QPointF(7 + i * 3, 13), 1.2, 1.2);
    }
    for (int i = 0; i < 6; ++i) {
        p.setBrush(Lamp::OffColour);
        p.drawEllipse(QPointF(8.5 + i * 3, 19), 1.2, 1.2);
    }
    return pm;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About...."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    auto* name = new QLabel(QStringLiteral("Zendrell Parallel Port Controller"), this);
    QFont big = name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    name->setFont(big);
    name->setWordWrap(true);
    auto* version = new QLabel(QStringLiteral("Version 3.0"), this);
    auto* pic = new QLabel(this);
    pic->setPixmap(picture(devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0));
    pic->setFixedSize(32, 32);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(name, 0, 0, 1, 3);
    grid->addWidget(version, 1, 0);
    grid->addWidget(pic, 1, 1, Qt::AlignCenter);
    grid->addWidget(ok, 2, 2);
    grid->setColumnStretch(0, 1);
}

void AboutBox::showOver(QWidget* mainWindow)
{
    resize(sizeHint().expandedTo(QSize(330, 150)));
    if (mainWindow)
        move(mainWindow->pos() + QPoint(50, 100));
    exec();
}

} // namespace zendrell::ui
