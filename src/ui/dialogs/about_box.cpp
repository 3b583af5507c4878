#include "about_box.h"

#include "ui/widgets/app_icon.h"
#include "box_bounds.h"

#include "base/product_version.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace zendrell::ui {

namespace {

constexpr int NameWidth = 249;
constexpr int VersionTop = 35;

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      name_(new QLabel(QStringLiteral("Zendrell Parallel Port Controller"), this)),
      version_(new QLabel(QStringLiteral("Version ") + productVersion(), this)),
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
    const qreal base = big.pointSizeF() > 0 ? big.pointSizeF() : 9.0;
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
    nameOverflow_ = std::max(0, 8 + nameHeight - VersionTop);

    const int dy = nameOverflow_;
    version_->setGeometry(16, VersionTop + dy, version_->sizeHint().width(), version_->sizeHint().height());
    // The application's icon, crisp at the screen's scale.
    picture_->setPixmap(applicationPicture(32, devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0));
    picture_->setGeometry(112, 40 + dy, 32, 32);
    ok_->setGeometry(224, 80 + dy, 75, 25);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    setFixedSize(DrawnSize + QSize(0, dy));
}

void AboutBox::showOver(QWidget* mainWindow)
{
    // Never smaller than drawn, whatever frame the desktop gives it.
    setFixedSize(clientSizeForBounds(mainWindow, ShownSize).expandedTo(DrawnSize) + QSize(0, nameOverflow_));
    if (mainWindow)
        move(mainWindow->window()->frameGeometry().topLeft() + QPoint(50, 100));
    exec();
}

} // namespace zendrell::ui
