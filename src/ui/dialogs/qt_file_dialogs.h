#pragma once

#include "host/file_dialogs.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QFileDialog;

namespace zendrell::ui {

// The file commands' dialogs as Qt's own file dialog (the same on every
// desktop, and its filter list can show the entries as written), modal over
// the main window, set up from the settings the core keeps.
class QtFileDialogs final : public FileDialogs {
public:
    // The main window does not exist yet when the session is built.
    void setMainWindow(QWidget* window) { window_ = window; }

    std::optional<QString> choose(Kind kind, const FileDialogSettings& settings) override;

    // Called with each dialog just before it runs (tests answer it from here).
    std::function<void(QFileDialog&)> beforeShow;

    // Sets up a dialog as choose() shows it.
    static void prepare(QFileDialog& dialog, Kind kind, const FileDialogSettings& settings);

private:
    QPointer<QWidget> window_;
};

} // namespace zendrell::ui
