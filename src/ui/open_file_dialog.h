#pragma once

#include <QString>

class QWidget;

namespace zendrell::ui {

// The window's one open dialog. Every command shows it with its own title,
// filter entry and default extension; the file name it proposes is kept from
// its last confirmed use. It opens in the executable's folder and accepts a
// name with no file behind it.
class OpenFileDialog {
public:
    enum class Filter { ControllerProgram, ProgramCode, Sound };

    // The chosen path, or empty when cancelled.
    QString choose(QWidget* parent, const QString& title, Filter entry, const QString& defaultSuffix);

private:
    QString proposed_;
};

} // namespace zendrell::ui
