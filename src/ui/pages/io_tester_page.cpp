/*
 * Lays out two panels of bit columns, five inputs and eight outputs, and shows the core's bytes
 * and texts in them. The constructor first builds both panels, then fills them from the session,
 * because the setters write through pointers that the builders store. Later state comes in through
 * the same setters, while clicks go out to the session's tester and change no lamp by themselves.
 * The decimal and hex fields are bound to the controller's fields, so the send buttons pass no
 * text along. Lamps and bit buttons are indexed from 1, bit names from 0.
 */
#include "io_tester_page.h"

#include "base/key_filters.h"
#include "ui/widgets/colour_paint.h"
#include "ui/widgets/field_binding.h"
#include "ui/widgets/key_filter.h"
#include "ui/widgets/lamp.h"
#include "tester/pin_help.h"
#include "ui/widgets/ui_fonts.h"
#include "session/session.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace zendrell::ui {

namespace {

constexpr int LampSize = 11;

// PlainText stops Qt from guessing at rich text, so a text with markup characters is shown as it
// stands. The parent owns the label.
QLabel* centred(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return label;
}

QFrame* panel(QWidget* parent)
{
    // Sunken and framed, in the desktop's active border colour.
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setLineWidth(2);
    // A child widget normally lets its parent's background show through; without this the Window
    // colour set below would not be painted.
    frame->setAutoFillBackground(true);
    // palette() gives a copy to edit, so the change takes effect only once setPalette hands it
    // back.
    QPalette p = frame->palette();
    p.setColor(QPalette::Window, paintColour(systemColour(SystemColour::ActiveBorder), p));
    frame->setPalette(p);
    return frame;
}

QLabel* caption(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    QFont big = boldFont(label->font());
    // A font sized in pixels reports a point size of -1, which cannot be scaled. In that case 9
    // points stand in, giving 9.0 * 1.6 = 14.4 points.
    big.setPointSizeF((big.pointSizeF() > 0 ? big.pointSizeF() : 9.0) * 1.6);
    label->setFont(big);
    return label;
}

QLabel* readout(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This is a minimum and not a fixed width: short values do not make the box shrink, and a
    // longer text can still widen it.
    label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("00000")) + 8);
    label->setFont(boldFont(label->font()));
    return label;
}

// The filter is a plain function pointer, so one builder serves both the decimal and the hex
// field. The field is held by reference in the binding call, and what the user types reaches the
// core that way rather than through this page.
QLineEdit* byteField(QWidget* parent, const QString& name, Field& field, QChar (*filter)(QChar))
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    const QFontMetrics fm(edit->font());
    edit->setFixedWidth(fm.horizontalAdvance(QStringLiteral("00000")) + 12);
    bindBusyLineEdit(edit, field);
    installKeyFilter(edit, filter);
    return edit;
}

// The grid of the bit columns: a weight, a lamp and a bit name per column,
// bit 0 in the rightmost column.
struct BitColumns {
    QGridLayout* grid;
    int count;
    // Mirrors the bit number, as grids count columns from the left. With count 5, bit 0 lands in
    // column 4 and bit 4 in column 0. Valid for bits 0 to count - 1.
    int column(int bit) const { return count - 1 - bit; }
};

// The grid is created without a parent, so the caller has to add it to a layout, which then takes
// ownership. One shared minimum width keeps the columns evenly spaced whether a weight has one
// digit or three.
BitColumns bitColumns(QWidget* parent, int count)
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);
    const int width = QFontMetrics(parent->font()).horizontalAdvance(QStringLiteral("1288")) + 4;
    for (int c = 0; c < count; ++c)
        grid->setColumnMinimumWidth(c, width);
    return {grid, count};
}

} // namespace

IoTesterPage::IoTesterPage(Session& session, QWidget* parent) : QWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("ioTesterPage"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    // Both builders use session_, which the initialiser list has already set, and they fill the
    // lamp and label pointers needed further down.
    inPanel_ = buildInputs();
    outPanel_ = buildOutputs();
    // Side by side, of one height.
    row->addWidget(inPanel_);
    row->addWidget(outPanel_);
    row->addStretch(1);
    page->addLayout(row);
    page->addStretch(1);

    // Shows the present state at once, so the page is right before the first change is reported.
    // The input lamps come from the tester, the output lamps from the controller.
    const IoTester& tester = session.tester();
    setInputLamps(tester.inputLamps());
    setOutputLamps(session.controller().testerOutputLamps());
    showReadout();
    showCaptions();
}

// Rows of the bit grid: 0 weight, 1 lamp, 2 sense text, 3 inversion bar, 4 bit name. buildOutputs
// uses the same row numbers, so a row changed here has to change there too for the panels to
// match.
QFrame* IoTesterPage::buildInputs()
{
    QFrame* frame = panel(this);
    frame->setObjectName(QStringLiteral("inputsPanel"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    BitColumns bits = bitColumns(frame, 5);
    const QFont bold = boldFont(font());
    for (int bit = 0; bit < 5; ++bit) {
        const int c = bits.column(bit);
        // The weight is the bit's value: bit 0 shows 1 in the rightmost column and bit 4 shows 16
        // in the leftmost.
        bits.grid->addWidget(centred(QString::number(1 << bit), frame), 0, c);
        auto* lamp = new Lamp(frame);
        lamp->setFixedSize(LampSize, LampSize);
        lamp->setObjectName(QStringLiteral("testerInputLamp%1").arg(bit + 1));
        bits.grid->addWidget(lamp, 1, c, Qt::AlignHCenter);
        // Lamps are numbered from 1, so bit 0 is stored at index 1 and index 0 stays null.
        inLamps_[static_cast<std::size_t>(bit + 1)] = lamp;
        auto* name = centred(QStringLiteral("d%1").arg(bit), frame);
        name->setObjectName(QStringLiteral("inputBitName%1").arg(bit));
        name->setToolTip(PinHelp::inputPin(bit));
        bits.grid->addWidget(name, 4, c);
        inNames_[static_cast<std::size_t>(bit)] = name;
    }
    sense_ = centred(QString(), frame);
    sense_->setObjectName(QStringLiteral("inputSense"));
    // The sense text belongs to the whole group, so it spans all five columns.
    bits.grid->addWidget(sense_, 2, 0, 1, 5);
    // Pin 11 reads inverted: a bar over its bit name.
    bar_ = centred(QStringLiteral("___"), frame);
    bar_->setObjectName(QStringLiteral("invertedBar"));
    bar_->setFont(bold);
    // Aligned to the bottom of a low row, the underscores sit close above the name in row 4 and
    // read as an overbar.
    bar_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    bar_->setFixedHeight(QFontMetrics(bold).ascent());
    bits.grid->addWidget(bar_, 3, bits.column(4));
    // Holds the row open while the sense text is empty; otherwise the names would move up when the
    // text goes away.
    bits.grid->setRowMinimumHeight(2, QFontMetrics(font()).height() + 6);
    column->addLayout(bits.grid);

    auto* values = new QGridLayout;
    values->setHorizontalSpacing(6);
    inDecimal_ = readout(frame, QStringLiteral("decimalReadout"));
    inHex_ = readout(frame, QStringLiteral("hexReadout"));
    values->addWidget(new QLabel(QStringLiteral("Decimal Value:"), frame), 0, 0);
    values->addWidget(inDecimal_, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("Hex Vlaue:"), frame), 1, 0);
    values->addWidget(inHex_, 1, 1);
    // The empty third column takes the spare width, which keeps the captions and readouts together
    // on the left.
    values->setColumnStretch(2, 1);
    column->addLayout(values);

    inCaption_ = caption(frame, QStringLiteral("inputsCaption"));
    // The stretch pushes the caption to the bottom edge, so the captions of the two equally high
    // panels stand level.
    column->addStretch(1);
    column->addWidget(inCaption_);
    return frame;
}

// Uses the same grid rows as buildInputs, with the bit buttons in row 2 where the inputs have
// their sense text.
QFrame* IoTesterPage::buildOutputs()
{
    Controller& controller = session_.controller();
    QFrame* frame = panel(this);
    frame->setObjectName(QStringLiteral("outputsPanel"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);

    BitColumns bits = bitColumns(frame, 8);
    const int side = QFontMetrics(font()).height() + 8;
    for (int bit = 0; bit < 8; ++bit) {
        const int n = bit + 1;
        const int c = bits.column(bit);
        bits.grid->addWidget(centred(QString::number(1 << bit), frame), 0, c);
        auto* lamp = new Lamp(frame);
        lamp->setFixedSize(LampSize, LampSize);
        lamp->setObjectName(QStringLiteral("testerOutputLamp%1").arg(n));
        bits.grid->addWidget(lamp, 1, c, Qt::AlignHCenter);
        outLamps_[static_cast<std::size_t>(n)] = lamp;
        auto* button = new QPushButton(frame);
        button->setObjectName(QStringLiteral("bitButton%1").arg(n));
        button->setAccessibleName(QStringLiteral("Output %1").arg(n));
        button->setFixedSize(side, side);
        bits.grid->addWidget(button, 2, c, Qt::AlignHCenter);
        bitButtons_[static_cast<std::size_t>(n)] = button;
        // n is captured by value because it ends with the loop pass. The click only reports the
        // bit number; the lamp changes when setOutputLamps is called with a new byte.
        connect(button, &QPushButton::clicked, this, [this, n] { session_.tester().clickBit(n); });
        auto* name = centred(QStringLiteral("d%1").arg(bit), frame);
        name->setObjectName(QStringLiteral("outputBitName%1").arg(bit));
        name->setToolTip(PinHelp::outputPin(bit));
        bits.grid->addWidget(name, 4, c);
        outNames_[static_cast<std::size_t>(bit)] = name;
    }
    // The inputs' bar row, kept empty so that the bit names line up.
    bits.grid->setRowMinimumHeight(3, QFontMetrics(boldFont(font())).ascent());
    column->addLayout(bits.grid);

    auto* values = new QGridLayout;
    values->setHorizontalSpacing(6);
    decimal_ = byteField(frame, QStringLiteral("decimalField"), controller.testerDecimal(), &digitKeyFilter);
    hex_ = byteField(frame, QStringLiteral("hexField"), controller.testerHex(), &hexKeyFilter);
    sendDecimal_ = new QPushButton(QStringLiteral("Send Dec"), frame);
    sendDecimal_->setObjectName(QStringLiteral("sendDecimalButton"));
    sendHex_ = new QPushButton(QStringLiteral("Send Hex"), frame);
    sendHex_->setObjectName(QStringLiteral("sendHexButton"));
    values->addWidget(new QLabel(QStringLiteral("Decimal Value:"), frame), 0, 0);
    values->addWidget(decimal_, 0, 1);
    values->addWidget(sendDecimal_, 0, 2);
    values->addWidget(new QLabel(QStringLiteral("Hex Vlaue:"), frame), 1, 0);
    values->addWidget(hex_, 1, 1);
    values->addWidget(sendHex_, 1, 2);
    values->setColumnStretch(3, 1);
    column->addLayout(values);
    // Tab goes left to right along the bit buttons, then to each field
    // and its send button.
    std::vector<QWidget*> chain;
    // Qt's default tab order follows creation, which began with bit 0 on the right. Starting at
    // button 8, the leftmost, reverses that.
    for (int n = 8; n >= 1; --n)
        chain.push_back(bitButtons_[static_cast<std::size_t>(n)]);
    chain.insert(chain.end(), {decimal_, sendDecimal_, hex_, sendHex_});
    // setTabOrder links just two widgets at a time, so the pairs have to be set in chain order,
    // from the first to the last.
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    connect(sendDecimal_, &QPushButton::clicked, this, [this] { session_.tester().sendDecimal(); });
    connect(sendHex_, &QPushButton::clicked, this, [this] { session_.tester().sendHex(); });

    outCaption_ = caption(frame, QStringLiteral("outputsCaption"));
    column->addStretch(1);
    column->addWidget(outCaption_);
    return frame;
}

void IoTesterPage::setInputLamps(std::uint8_t bits)
{
    // The count is passed separately because the array has six slots for five lamps, numbered 1 to
    // 5.
    showBits(inLamps_, 5, bits);
}

void IoTesterPage::setOutputLamps(std::uint8_t bits)
{
    // Eight lamps in nine slots, so each bit of the byte has its lamp.
    showBits(outLamps_, 8, bits);
}

// Takes no value but reads both texts from the tester, so the tester has to be up to date before
// this is called.
void IoTesterPage::showReadout()
{
    const IoTester& tester = session_.tester();
    inDecimal_->setText(tester.readoutDecimal());
    inHex_->setText(tester.readoutHex());
}

// Refreshes the sense text together with the two captions, so one call brings all three in line
// with the tester.
void IoTesterPage::showCaptions()
{
    const IoTester& tester = session_.tester();
    inCaption_->setText(tester.inputsCaption());
    outCaption_->setText(tester.outputsCaption());
    sense_->setText(tester.inputSenseText());
}

} // namespace zendrell::ui
