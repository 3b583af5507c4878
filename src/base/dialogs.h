#pragma once

#include <QString>

namespace zendrell {

// Where a box opens. ProgramError: top-left corner 30 px right of and 100 px
// below the main window's top-left corner. Centred: the toolkit's choice.
enum class BoxPlacement { ProgramError, Centred };

enum class BoxIcon { Error, Information };

// Modal boxes. Each call returns when the user has closed the box.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement) = 0;

    // The platform's error report for a failed conversion or file access.
    void showZendrellError(const QString& text) { showMessage(BoxIcon::Error, QStringLiteral("Zendrell"), text, BoxPlacement::Centred); }
};

} // namespace zendrell
