#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

namespace zendrell::ui {

// The Information box: a word-wrapping text that its caller fills and a small
// "OK" button that hides the box. No buttons in the title bar. Created once
// and kept; it keeps its last text, size and place between showings.
class InformationBox final : public QDialog {
    Q_OBJECT
public:
    // The client size before a caller sizes the box.
    static constexpr QSize InitialSize{227, 69};

    explicit InformationBox(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

    // Puts the box's top-left corner `offset` right of and below the top-left
    // corner of `mainWindow`'s frame, and gives it `size`, frame included.
    void placeOver(const QWidget* mainWindow, QPoint offset, QSize size);

    // Shows the box modally; returns when its "OK" is pressed.
    void showModally();

    QLabel* textArea() const { return text_; }
    QToolButton* okButton() const { return ok_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    QLabel* text_;
    QToolButton* ok_;
};

} // namespace zendrell::ui
