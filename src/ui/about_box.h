#pragma once

#include <QDialog>

namespace zendrell::ui {

// The About box ("About...."): the product's name, its version, a picture and
// an OK button.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // Places the box 50 px right of and 100 px below the main window's
    // top-left corner, at least 330 x 150, and shows it modally.
    void showOver(QWidget* mainWindow);
};

} // namespace zendrell::ui
