#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace zendrell::ui {

// The time help box: a bold read-only text over the whole box, with an "OK"
// button that closes it. No frame buttons; it stays above the other windows
// and does not block the main window. Created at start, hidden when closed.
class TimeHelpBox final : public QDialog {
    Q_OBJECT
public:
    explicit TimeHelpBox(QWidget* parent = nullptr);

    // The Dates page's "Help": colours the text, places the box beside
    // `mainWindow` (its size includes its frame) and shows it; when it is
    // open already, only places and colours it again.
    void showBeside(QWidget* mainWindow);

    QPlainTextEdit* text() const { return text_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The largest bold type, up to the box's own, in which the wrapped text
    // fits the text area without scrolling.
    void fitText();

    QPlainTextEdit* text_;
    QPushButton* ok_;
};

} // namespace zendrell::ui
