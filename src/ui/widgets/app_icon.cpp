/*
 * Renders the SVG anew for each size rather than scaling one bitmap.
 */
#include "app_icon.h"

#include <QPainter>
#include <QSvgRenderer>

namespace zendrell::ui {

QPixmap applicationPicture(int size, qreal scale)
{
    // Size 16 at scale 2 makes 32 x 32 device pixels, while the painter still draws in 0 to 16.
    QPixmap pm(QSize(size, size) * scale);
    pm.setDevicePixelRatio(scale);
    pm.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/zendrell/icon.svg"));
    QPainter painter(&pm);
    svg.render(&painter, QRectF(0, 0, size, size));
    return pm;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(applicationPicture(size, 1.0));
    return icon;
}

} // namespace zendrell::ui
