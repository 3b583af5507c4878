#pragma once

#include "demo_program.h"
#include "window_on_fakes.h"

#include <QDir>
#include <QStringList>

class QImage;
class QLineEdit;

namespace zendrell::screenshots {

// What the pictures show, in order: the demo program typed in with its labels
// and presets, saved and loaded again, each page, the Port menu and the About
// box, the Controller page during a run with inputs switched on the simulated
// port, the Trace window showing that run's start and stop, and the I/O
// Tester page reading the inputs and driving the outputs.
// Each picture is written into the folder as <name>.png.
class GuideTour {
public:
    explicit GuideTour(const QString& folder);

    // Takes every picture; the texts of whatever went wrong, none when all
    // is well.
    QStringList run();

private:
    void typeProgram();
    void saveAndLoad();
    void pagePictures();
    void menuPicture();
    void aboutPicture();
    void runPicture();
    void watchPictures();
    void tracePicture();
    void testerPicture();

    void showPage(Page page);
    void typeInto(QLineEdit* field, const QString& text);
    void save(const QImage& picture, const QString& name);
    void saveWindow(const QString& name);
    void expect(bool holds, const QString& what);

    QDir folder_;
    DemoProgram demo_;
    WindowOnFakes rig_;
    QStringList failures_;
};

} // namespace zendrell::screenshots
