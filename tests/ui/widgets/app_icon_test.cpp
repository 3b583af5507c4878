// The icon is one drawing: the SVG installed for the desktop is what the
// About box and the window show, drawn for the screen's scale.
#include "ui/dialogs/about_box.h"
#include "ui/widgets/app_icon.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// The installed SVG drawn straight onto `size` x `size` device pixels.
QImage drawnFromTheSource(int size)
{
    QSvgRenderer source(QStringLiteral(ZENDRELL_ICON_SOURCE));
    EXPECT_TRUE(source.isValid());
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    source.render(&painter, QRectF(0, 0, size, size));
    return image;
}

QImage asImage(const QPixmap& pm) { return pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

TEST(ApplicationIcon, IsTheInstalledSvgDrawnAtEveryScale)
{
    for (const qreal scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QPixmap picture = ui::applicationPicture(32, scale);
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(32, 32));
        EXPECT_EQ(picture.devicePixelRatio(), scale);
        // Drawn at the device size, not a small picture blown up.
        EXPECT_EQ(asImage(picture), drawnFromTheSource(qRound(32 * scale)));
    }
    const QIcon icon = ui::applicationIcon();
    EXPECT_TRUE(icon.availableSizes().contains(QSize(256, 256)));
    EXPECT_EQ(asImage(icon.pixmap(QSize(64, 64), 1.0)), drawnFromTheSource(64));
}

TEST(ApplicationIcon, IsTheAboutBoxPicture)
{
    ui::AboutBox box;
    const QPixmap shown = box.pictureLabel()->pixmap();
    EXPECT_EQ(asImage(shown), drawnFromTheSource(qRound(32 * shown.devicePixelRatio())));
}

} // namespace
} // namespace zendrell::test
