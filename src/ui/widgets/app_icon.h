#pragma once

#include <QIcon>
#include <QPixmap>

namespace zendrell::ui {

// Zendrell's icon, drawn from the one SVG picture that is also installed as
// the desktop icon (compiled in as a resource).

// The picture, `size` x `size` logical pixels, drawn for a screen of scale
// `scale` (so it stays crisp at scale 2).
QPixmap applicationPicture(int size, qreal scale);

// The window icon: the picture at the usual icon sizes.
QIcon applicationIcon();

} // namespace zendrell::ui
