#pragma once

#include <QString>

namespace zendrell {

// Where a box opens. ProgramError: top-left corner 30 px right of and 100 px
// below the main window's top-left corner. Centred: the toolkit's choice.
enum class BoxPlacement { ProgramError, Centred };

enum class BoxIcon { Error, Information, Question };

// The answer to a question with the buttons Yes, No and Cancel.
enum class Answer { Yes, No, Cancel };

// Modal boxes. Each call returns when the user has closed the box.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement) = 0;

    // A question with a question sign and the buttons Yes, No and Cancel.
    // Where no one can answer (no window), nothing is decided: Cancel.
    virtual Answer ask(const QString& title, const QString& text, BoxPlacement placement)
    {
        (void)title;
        (void)text;
        (void)placement;
        return Answer::Cancel;
    }

    // The platform's error report for a failed conversion or file access.
    void showZendrellError(const QString& text) { showMessage(BoxIcon::Error, QStringLiteral("Zendrell"), text, BoxPlacement::Centred); }
};

} // namespace zendrell
