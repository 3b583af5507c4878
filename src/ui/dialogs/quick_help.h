#pragma once

#include <QPlainTextEdit>
#include <QStringList>

namespace zendrell::ui {

// The 27 lines of the Quick Help page, tabs included.
QStringList quickHelpLines();

// The Quick Help page: read-only, word-wrapping, bold fixed pitch on
// pale yellow.
class QuickHelpView final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit QuickHelpView(QWidget* parent = nullptr);
};

} // namespace zendrell::ui
