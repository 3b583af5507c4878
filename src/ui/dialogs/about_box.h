#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace zendrell::ui {

// The About box ("About...."): the product's name, its version, a picture and
// an OK button, at fixed places. No buttons in the title bar.
class AboutBox final : public QDialog {
    Q_OBJECT
public:
    // The client size as drawn, and the size the box is shown at, frame
    // included.
    static constexpr QSize DrawnSize{323, 126};
    static constexpr QSize ShownSize{330, 150};

    explicit AboutBox(QWidget* parent = nullptr);

    // Places the box 50 px right of and 100 px below the top-left corner of
    // the main window's frame, 330 x 150 with its frame, and shows it
    // modally until its "OK" is pressed.
    void showOver(QWidget* mainWindow);

    QLabel* nameLabel() const { return name_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* pictureLabel() const { return picture_; }
    QPushButton* okButton() const { return ok_; }

private:
    QLabel* name_;
    QLabel* version_;
    QLabel* picture_;
    QPushButton* ok_;
    // How far a name that needs two lines pushes the rest down.
    int nameOverflow_ = 0;
};

} // namespace zendrell::ui
