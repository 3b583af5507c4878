#include "picture_file.h"

#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSet>

namespace zendrell::screenshots {

namespace {

// The picture's colours, or an empty list when there are more than 256.
QList<QRgb> paletteOf(const QImage& rgb)
{
    QSet<QRgb> seen;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            seen.insert(line[x]);
            if (seen.size() > 256)
                return {};
        }
    }
    QList<QRgb> table(seen.begin(), seen.end());
    std::sort(table.begin(), table.end()); // the same file from the same picture
    return table;
}

} // namespace

QString savePicture(const QImage& picture, const QString& path)
{
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    rgb.setDevicePixelRatio(1.0);
    const QList<QRgb> table = paletteOf(rgb);
    // Every colour is in the table, so the conversion loses nothing.
    const QImage out = table.isEmpty() ? rgb : rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::AvoidDither);
    QImageWriter writer(path, "png");
    writer.setQuality(0); // for PNG: the strongest compression
    if (!writer.write(out))
        return writer.errorString();
    if (QFileInfo(path).size() <= 0)
        return QStringLiteral("the file is empty");
    return {};
}

} // namespace zendrell::screenshots
