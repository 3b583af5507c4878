#pragma once

#include "ladder_diagram.h"

#include <QColor>
#include <QFont>
#include <QRect>

class QPainter;
class QPalette;

namespace zendrell::ui {

// The colours and the font a ladder is drawn in.
struct LadderStyle {
    QColor background;
    QColor ink;       // rails, wires and symbols without power
    QColor energised; // wires with power and true contacts: the lamp colour
    QColor dim;       // labels, line numbers
    QColor caption;   // the comments above a rung
    QColor selection;
    QColor fault;
    QFont font;

    static LadderStyle forPalette(const QPalette& palette, const QFont& font);
    // Dark ink on white, for a worksheet.
    static LadderStyle forPaper(const QFont& font);
};

// Where the rungs lie, measured by the style's font: cells wide enough for
// the longest point name, rows with a name above and a label below.
class LadderGeometry {
public:
    LadderGeometry(const LadderDiagram& diagram, const QFont& font);

    int cellWidth() const { return cellWidth_; }
    int coilWidth() const { return coilWidth_; }
    int rowHeight() const { return rowHeight_; }
    int railX() const { return railX_; }
    int width() const { return width_; }
    int height() const { return tops_.empty() ? 0 : tops_.back(); }
    // The rectangle of rung i, caption included.
    QRect rungRect(std::size_t i) const;
    // The rung at a height, or -1.
    int rungAt(int y) const;
    // Where rung i's rows begin (below its caption).
    int bodyTop(std::size_t i) const;
    // The middle of a cell's wire, at the cell's left edge.
    QPoint wirePoint(std::size_t rung, int column, int row) const;
    // Where the right rail stands.
    int rightRailX() const;

private:
    const LadderDiagram& diagram_;
    int lineHeight_;
    int cellWidth_;
    int coilWidth_;
    int rowHeight_;
    int railX_;
    int gap_;
    int width_ = 0;
    std::vector<int> tops_; // the top of each rung, then the end
};

// Draws the rungs that meet `exposed`; `selected` is highlighted (-1: none).
void paintLadder(QPainter& painter, const LadderDiagram& diagram, const LadderGeometry& geometry,
                 const LadderStyle& style, int selected, const QRect& exposed);

} // namespace zendrell::ui
