/*
 * Draws a ladder diagram in three stages. A style fixes the colours and font for screen or paper,
 * a geometry turns grid cells into pixels from the font's metrics alone, and a painter object
 * draws one rung at a time from both. The geometry must be made from the same diagram and font as
 * are given to paintLadder(), since rung positions, row counts and text heights are taken from
 * each in turn. Everything scales with the line height, so a larger font gives a larger drawing.
 */
#include "ladder_painter.h"

#include "ui/widgets/lamp.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace zendrell::ui {

LadderStyle LadderStyle::forPalette(const QPalette& palette, const QFont& font)
{
    LadderStyle s;
    s.background = palette.color(QPalette::Base);
    s.ink = palette.color(QPalette::Text);
    const bool dark = s.background.lightness() < 128;
    // The lamp's red, lighter on a dark base so that it reads as well.
    s.energised = dark ? QColor(0xff, 0x5c, 0x5c) : Lamp::OnColour;
    s.dim = palette.color(QPalette::PlaceholderText);
    s.caption = dark ? QColor(0xa0, 0xa8, 0xb0) : QColor(0x5c, 0x63, 0x70);
    s.selection = palette.color(QPalette::Highlight);
    // Mostly transparent, so the selected rung's background tints the base colour and does not
    // hide it.
    s.selection.setAlpha(48);
    s.fault = dark ? QColor(0xff, 0x6e, 0x6e) : QColor(0xc0, 0x00, 0x00);
    s.font = font;
    return s;
}

// Fixed colours, independent of the desktop's theme: a dark palette must not reach the page. The
// selection is transparent, so its background tint does not print.
LadderStyle LadderStyle::forPaper(const QFont& font)
{
    LadderStyle s;
    s.background = Qt::white;
    s.ink = Qt::black;
    s.energised = Lamp::OnColour;
    s.dim = QColor(0x60, 0x60, 0x60);
    s.caption = QColor(0x40, 0x40, 0x40);
    s.selection = Qt::transparent;
    s.fault = QColor(0xc0, 0x00, 0x00);
    s.font = font;
    return s;
}

LadderGeometry::LadderGeometry(const LadderDiagram& diagram, const QFont& font) : diagram_(diagram)
{
    const QFontMetrics fm(font);
    lineHeight_ = fm.height();
    // Room for the longest point name, and for most labels (a label is up
    // to 30 characters: longer ones are cut); a coil's label gets more.
    cellWidth_ = std::max(fm.horizontalAdvance(QStringLiteral("daily event 8")) + lineHeight_, fm.averageCharWidth() * 15);
    coilWidth_ = fm.averageCharWidth() * 22;
    // One line for the name above the contact, one for the symbol, one for the label below, and
    // half a line between rows.
    rowHeight_ = lineHeight_ * 3 + lineHeight_ / 2;
    railX_ = fm.horizontalAdvance(QStringLiteral("100")) + lineHeight_;
    gap_ = lineHeight_;
    // The rails, the contacts, the coil and room for its ending's words.
    const int endingWidth = fm.horizontalAdvance(QStringLiteral("Run stops at this line")) + lineHeight_;
    width_ = railX_ + diagram.coilColumn * cellWidth_ + std::max(coilWidth_, endingWidth) + lineHeight_ * 2;
    // With a line height of 16 a row is 56 high and the first rung starts at 8. If it has one
    // caption line and two rows, it takes 16 + 112 + 16 = 144, and the next one starts at 152.
    int y = lineHeight_ / 2;
    for (const LadderRung& r : diagram.rungs) {
        tops_.push_back(y);
        y += static_cast<int>(r.caption.size()) * lineHeight_ + r.rows * rowHeight_ + gap_;
    }
    y += static_cast<int>(diagram.trailingCaption.size()) * lineHeight_;
    // One entry more than there are rungs, the end of the drawing. It lets rungRect() and rungAt()
    // read the entry after the last rung without a special case.
    tops_.push_back(y + lineHeight_ / 2);
}

int LadderGeometry::rightRailX() const
{
    return railX_ + diagram_.coilColumn * cellWidth_ + coilWidth_;
}

QRect LadderGeometry::rungRect(std::size_t i) const
{
    // Also covers an empty diagram, whose only entry is the end mark.
    if (i + 1 >= tops_.size())
        return {};
    return {0, tops_[i], width_, tops_[i + 1] - tops_[i] - gap_ / 2};
}

int LadderGeometry::rungAt(int y) const
{
    // A rung reaches down to the start of the next, so the gap below it counts as its own. Above
    // the first rung and past the end the answer is -1.
    for (std::size_t i = 0; i + 1 < tops_.size(); ++i)
        if (y >= tops_[i] && y < tops_[i + 1])
            return static_cast<int>(i);
    return -1;
}

int LadderGeometry::bodyTop(std::size_t i) const
{
    return tops_[i] + static_cast<int>(diagram_.rungs[i].caption.size()) * lineHeight_;
}

QPoint LadderGeometry::wirePoint(std::size_t rung, int column, int row) const
{
    // The left edge of the column, at half the row's height. Column r.columns is thus the right
    // end of a rung's network, where the wire to the coil begins.
    return {railX_ + column * cellWidth_, bodyTop(rung) + row * rowHeight_ + rowHeight_ / 2};
}

namespace {

// Holds references to the painter, geometry and style, so it must not outlive them; paintLadder()
// makes one for a single pass.
class RungPainter {
public:
    RungPainter(QPainter& p, const LadderGeometry& g, const LadderStyle& s, bool live)
        : p_(p), g_(g), s_(s), live_(live), fm_(s.font), lh_(fm_.height())
    {
        // A line height of 24 gives 2 pixels for a thin line and 4.4 for a thick one; wire()
        // rounds to whole pixels.
        thin_ = std::max(1.0, lh_ / 12.0);
        thick_ = thin_ * 2.2;
    }

    // Wires run along the pixels: drawn without smoothing, they stay sharp.
    void wire(QPoint a, QPoint b, bool energised)
    {
        p_.setRenderHint(QPainter::Antialiasing, false);
        p_.setPen(QPen(energised ? s_.energised : s_.ink, std::round(energised ? thick_ : thin_), Qt::SolidLine, Qt::SquareCap));
        p_.drawLine(a, b);
        p_.setRenderHint(QPainter::Antialiasing, true);
    }

    void text(const QRect& r, int flags, const QString& t, const QColor& c, bool italic = false)
    {
        QFont f = s_.font;
        f.setItalic(italic);
        p_.setFont(f);
        p_.setPen(c);
        // Text too long for its box ends in an ellipsis and does not run into the neighbouring
        // cell.
        p_.drawText(r, flags, fm_.elidedText(t, Qt::ElideRight, r.width()));
    }

    void contact(std::size_t rung, const LadderContact& c)
    {
        // wirePoint() gives the cell's left edge; half a cell further is the middle, where the two
        // bars stand.
        const QPoint mid = g_.wirePoint(rung, c.column, c.row) + QPoint(g_.cellWidth() / 2, 0);
        const int half = lh_ / 2;
        const int h = lh_ * 6 / 10;
        const int left = mid.x() - half, right = mid.x() + half;
        const int cellLeft = mid.x() - g_.cellWidth() / 2, cellRight = mid.x() + g_.cellWidth() / 2;
        wire({cellLeft, mid.y()}, {left, mid.y()}, live_ && c.powerIn);
        wire({right, mid.y()}, {cellRight, mid.y()}, live_ && c.powerOut);
        // The symbol lights when the contact conducts, even if no power reaches it; the power
        // itself shows in the wires on either side.
        const bool lit = live_ && c.conducts;
        if (lit) {
            QColor glow = s_.energised;
            glow.setAlpha(60);
            p_.fillRect(QRect(left, mid.y() - h, right - left, 2 * h), glow);
        }
        p_.setPen(QPen(lit ? s_.energised : s_.ink, lit ? thick_ : thin_ * 1.4));
        p_.drawLine(left, mid.y() - h, left, mid.y() + h);
        p_.drawLine(right, mid.y() - h, right, mid.y() + h);
        if (c.normallyClosed)
            p_.drawLine(left - half / 3, mid.y() + h, right + half / 3, mid.y() - h);
        const QRect above(cellLeft + 2, mid.y() - h - lh_ - 2, g_.cellWidth() - 4, lh_);
        const QRect below(cellLeft + 2, mid.y() + h + 2, g_.cellWidth() - 4, lh_);
        text(above, Qt::AlignHCenter | Qt::AlignBottom, c.name, s_.ink);
        text(below, Qt::AlignHCenter | Qt::AlignTop, c.label, s_.dim);
    }

    void coil(std::size_t rung, const LadderRung& r, int coilColumn)
    {
        const QPoint start = g_.wirePoint(rung, r.columns, 0);
        const QPoint cell = g_.wirePoint(rung, coilColumn, 0);
        const QPoint mid = cell + QPoint(g_.coilWidth() / 2, 0);
        const int half = lh_ * 6 / 10;
        const int rail = g_.rightRailX();
        // Without a coil the ending's words follow a short stub right after the last contact, not
        // at the coil column.
        if (!r.hasCoil) {
            // A rule without contacts counts as powered during a run, because the running value
            // starts as true; the contact test keeps its stub unlit.
            wire(start, {start.x() + lh_, start.y()}, live_ && r.powerAtEnd && r.contacts.size() > 0);
            const QRect at(start.x() + lh_ + 4, mid.y() - lh_ / 2, g_.width() - start.x() - lh_, lh_);
            // The colour depends on the wording: endings that begin with "R" ("Run stops ...")
            // take the fault colour, "drives nothing" the dim one. New wording must keep to this.
            text(at, Qt::AlignLeft | Qt::AlignVCenter, r.ending, r.ending.startsWith(u'R') ? s_.fault : s_.dim, true);
            return;
        }
        // Bridges the empty columns of a rung narrower than the widest, so that all coils stand in
        // one line.
        wire(start, {mid.x() - half, mid.y()}, live_ && r.powerAtEnd);
        wire({mid.x() + half, mid.y()}, {rail, mid.y()}, false);
        const QRect circle(mid.x() - half, mid.y() - half, 2 * half, 2 * half);
        const bool lit = live_ && r.coilOn;
        if (lit) {
            QColor glow = s_.energised;
            glow.setAlpha(60);
            // No outline for the glow, or the circle would close the gaps between the two arcs.
            p_.setPen(Qt::NoPen);
            p_.setBrush(glow);
            p_.drawEllipse(circle);
            p_.setBrush(Qt::NoBrush);
        }
        p_.setPen(QPen(lit ? s_.energised : s_.ink, lit ? thick_ : thin_ * 1.4));
        // A coil: the two arcs of "( )".
        p_.drawArc(circle, 120 * 16, 120 * 16);
        // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock: this arc
        // runs from -60 to 60 degrees, the one before it from 120 to 240.
        p_.drawArc(circle, -60 * 16, 120 * 16);
        const int left = cell.x();
        const QRect above(left + 2, mid.y() - half - lh_ - 2, g_.coilWidth() - 4, lh_);
        const QRect below(left + 2, mid.y() + half + 2, g_.coilWidth() - 4, lh_);
        text(above, Qt::AlignHCenter | Qt::AlignBottom, r.coilName, s_.ink);
        text(below, Qt::AlignHCenter | Qt::AlignTop, r.coilLabel, s_.dim);
    }

    void rung(std::size_t i, const LadderRung& r, int coilColumn, bool selected)
    {
        const QRect box = g_.rungRect(i);
        // The background goes first; drawn later, it would tint the wires and text.
        if (selected) {
            p_.fillRect(box, s_.selection);
            p_.fillRect(QRect(box.left(), box.top(), std::max(2, lh_ / 5), box.height()), s_.energised.darker(110));
        }
        int y = box.top();
        for (const QString& line : r.caption) {
            text(QRect(g_.railX(), y, g_.width() - g_.railX(), lh_), Qt::AlignLeft | Qt::AlignVCenter, line, s_.caption, true);
            y += lh_;
        }
        const int top = g_.bodyTop(i);
        // The left rail spans all rows because every "or" branch starts from it. The right rail
        // needs only the top row, where the coil is.
        const int bottom = top + r.rows * g_.rowHeight();
        text(QRect(0, top, g_.railX() - lh_ / 2, g_.rowHeight()), Qt::AlignRight | Qt::AlignVCenter,
             QString::number(r.line + 1), s_.dim);
        const int railRight = g_.rightRailX();
        wire({g_.railX(), top + lh_ / 2}, {g_.railX(), bottom - lh_ / 2}, live_);
        if (r.hasCoil)
            wire({railRight, top + lh_ / 2}, {railRight, top + g_.rowHeight() - lh_ / 2}, false);
        // Tells a line error from "Run stops here", which has its contacts drawn and its ending
        // written by coil(). The rule's text stands in for the missing network.
        if (!r.ending.isEmpty() && r.contacts.empty() && !r.hasCoil && r.ending.startsWith(QStringLiteral("Run stops at"))) {
            const QRect at(g_.railX() + lh_ / 2, top, g_.width() - g_.railX(), g_.rowHeight());
            text(at, Qt::AlignLeft | Qt::AlignVCenter, r.text + QStringLiteral("    ") + r.ending, s_.fault, true);
            return;
        }
        // Unpowered first, so that a powered wire shows where two meet.
        for (bool powered : {false, true})
            for (const LadderWire& w : r.wires)
                if (w.energised == powered)
                    wire(g_.wirePoint(i, w.fromColumn, w.fromRow), g_.wirePoint(i, w.toColumn, w.toRow), live_ && powered);
        for (const LadderContact& c : r.contacts)
            contact(i, c);
        coil(i, r, coilColumn);
    }

private:
    QPainter& p_;
    const LadderGeometry& g_;
    const LadderStyle& s_;
    bool live_;
    QFontMetrics fm_;
    int lh_;
    qreal thin_ = 1;
    qreal thick_ = 2;
};

} // namespace

void paintLadder(QPainter& painter, const LadderDiagram& diagram, const LadderGeometry& geometry,
                 const LadderStyle& style, int selected, const QRect& exposed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(exposed, style.background);
    RungPainter rungs(painter, geometry, style, diagram.live);
    for (std::size_t i = 0; i < diagram.rungs.size(); ++i) {
        // Rungs outside the exposed area are skipped, so a small repaint of a long program stays
        // cheap.
        if (!geometry.rungRect(i).intersects(exposed))
            continue;
        rungs.rung(i, diagram.rungs[i], diagram.coilColumn, static_cast<int>(i) == selected);
    }
    if (!diagram.trailingCaption.isEmpty()) {
        const QFontMetrics fm(style.font);
        // Counted up from the bottom: half a line of margin, then the caption lines, matching the
        // space the geometry set aside after the last rung.
        int y = geometry.height() - fm.height() / 2 - static_cast<int>(diagram.trailingCaption.size()) * fm.height();
        for (const QString& line : diagram.trailingCaption) {
            rungs.text(QRect(geometry.railX(), y, geometry.width() - geometry.railX(), fm.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, line, style.caption, true);
            y += fm.height();
        }
    }
    painter.restore();
}

} // namespace zendrell::ui
