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
    // Shown, muted, while the text is empty.
    void setPlaceholderText(const QString& text);
    const QString& placeholderText() const { return placeholder_; }
    // What is painted: the text, or the placeholder while there is none.
    QString shownText() const { return text().isEmpty() ? placeholder_ : text(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString placeholder_;
};

} // namespace zendrell::ui
