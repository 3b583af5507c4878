#pragma once

#include <QString>

class QImage;

namespace zendrell::screenshots {

// Writes a picture as a small opaque PNG: with a palette when it has at most
// 256 colours (the usual case for a window), else as 8-bit RGB. Returns an
// empty text when written, else why not.
QString savePicture(const QImage& picture, const QString& path);

} // namespace zendrell::screenshots
