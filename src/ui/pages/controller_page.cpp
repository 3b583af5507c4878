/*
 * Lays out two panels of lamps and captions on the left, with a notice under them, and the event
 * log above a header strip on the right. The panels come from one builder that fills arrays
 * indexed from 1, and the setters reach their lamps and labels through those arrays. The page
 * decides nothing itself: bits, captions and colours are pushed in by its caller and go straight
 * to the widgets.
 */
#include "controller_page.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/event_log_view.h"
#include "ui/widgets/header_strip.h"
#include "ui/widgets/lamp.h"
#include "ui/widgets/ui_fonts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zendrell::ui {

namespace {
const QColor PanelYellow(0xFF, 0xFF, 0x00);

// A plain label does not fill its own background, so the fill is switched on along with the
// colour. Starting from the widget's present palette leaves the other colour roles as they were.
void paintBackground(QWidget* w, const QColor& c)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}
} // namespace

ControllerPage::ControllerPage(const EventLog& log, QWidget* parent) : QWidget(parent)
{
    page_ = new QVBoxLayout(this);
    page_->setContentsMargins(4, 4, 4, 4);
    page_->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    // The stretch gives the spare height to this row, so widgets that addBelow appends later stay
    // at the foot.
    page_->addLayout(top, 1);

    leftColumn_ = new QVBoxLayout;
    leftColumn_->setSpacing(6);
    leftColumn_->addWidget(makePanel(5, inLamps_, inLabels_, QStringLiteral("inputLamp"), QStringLiteral("inputCaption")));
    leftColumn_->addWidget(makePanel(8, outLamps_, outLabels_, QStringLiteral("outputLamp"), QStringLiteral("outputCaption")));
    outputsDisabled_ = new QLabel(QStringLiteral("  Outputs Disabled  "), this);
    outputsDisabled_->setObjectName(QStringLiteral("outputsDisabledNotice"));
    outputsDisabled_->setFont(boldFont(font()));
    outputsDisabled_->setAlignment(Qt::AlignCenter);
    paintBackground(outputsDisabled_, PanelYellow);
    // Its room is kept while it is hidden, so that showing it moves nothing
    // and the window keeps its size.
    QSizePolicy keepRoom = outputsDisabled_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    outputsDisabled_->setSizePolicy(keepRoom);
    // Starts hidden; showing it is left to whoever holds outputsDisabledLabel().
    outputsDisabled_->hide();
    leftColumn_->addWidget(outputsDisabled_);
    leftColumn_->addStretch(1);
    top->addLayout(leftColumn_);

    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    log_ = new EventLogView(log, this);
    right->addWidget(log_, 1);
    strip_ = new HeaderStrip(this);
    right->addWidget(strip_);
    top->addLayout(right, 1);
}

// Builds one panel and stores its widgets in the caller's arrays under their number, so slot 0
// stays null. With rows = 5 the slots 6 to 8 stay null too. Object names carry the same number:
// the third input lamp is "inputLamp3", in grid row 2. The lamps and labels are children of the
// panel and go with it.
QFrame* ControllerPage::makePanel(int rows, std::array<Lamp*, 9>& lamps, std::array<QLabel*, 9>& labels,
                                  const QString& lampName, const QString& labelName)
{
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    paintBackground(panel, PanelYellow);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(0);
    const QFont bold = boldFont(font());
    const QFontMetrics fm(bold);
    for (int n = 1; n <= rows; ++n) {
        auto* lamp = new Lamp(panel);
        lamp->setObjectName(lampName + QString::number(n));
        auto* label = new ElidedLabel(panel);
        label->setObjectName(labelName + QString::number(n));
        label->setFont(bold);
        // A fixed place, at least 153 px: room for a 30-character label of
        // the usual kind. A longer or wider one is cut, so that no caption
        // pushes the event log aside.
        label->setFixedWidth(std::max(153, fm.averageCharWidth() * 20));
        // The font decides only once it needs more than 17 px: a height of 14 gives 16 and so 17,
        // a height of 18 gives 20.
        label->setMinimumHeight(std::max(17, fm.height() + 2));
        // Until a colour is set, the fill is the yellow inherited from the panel's palette.
        label->setAutoFillBackground(true);
        grid->addWidget(lamp, n - 1, 0, Qt::AlignVCenter);
        grid->addWidget(label, n - 1, 1);
        lamps[static_cast<std::size_t>(n)] = lamp;
        labels[static_cast<std::size_t>(n)] = label;
    }
    return panel;
}

void ControllerPage::setInputLamps(std::uint8_t bits)
{
    showBits(inLamps_, 5, bits);
}

void ControllerPage::setOutputLamps(std::uint8_t bits)
{
    showBits(outLamps_, 8, bits);
}

// Text and hint are set together so that they cannot disagree; an empty caption clears the hint as
// well.
static void showCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setToolTip(text);
}

// n must be 1 to 5, since the other slots hold no label.
void ControllerPage::setInputCaption(int n, const QString& text)
{
    showCaption(inLabels_[static_cast<std::size_t>(n)], text);
}

// n must be 1 to 8; slot 0 holds no label.
void ControllerPage::setOutputCaption(int n, const QString& text)
{
    showCaption(outLabels_[static_cast<std::size_t>(n)], text);
}

void ControllerPage::setInputLabelColour(int n, const QColor& colour)
{
    paintBackground(inLabels_[static_cast<std::size_t>(n)], colour);
}

void ControllerPage::setOutputLabelColour(int n, const QColor& colour)
{
    paintBackground(outLabels_[static_cast<std::size_t>(n)], colour);
}

void ControllerPage::addBelow(QWidget* widget)
{
    page_->addWidget(widget);
}

} // namespace zendrell::ui
