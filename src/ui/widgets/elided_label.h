#pragma once

#include <QLabel>

namespace zendrell::ui {

// A one-line plain-text label that takes the room its layout gives it and
// ends its text with "…" where that is too little, rather than cutting it
// off in the middle of a letter; a tooltip can carry the whole text.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;
    // Whether the text is shown cut.
    bool elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zendrell::ui
