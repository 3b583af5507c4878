#pragma once

#include "host/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace zendrell::test {

// Records every box; a box may run an action while it is "open". Questions
// take the scripted answers in turn; with none left they are cancelled.
class FakeDialogs final : public Dialogs {
public:
    struct Box {
        BoxIcon icon;
        QString title;
        QString text;
        BoxPlacement placement;
    };
    std::vector<Box> boxes;
    std::function<void(const Box&)> whileOpen;
    std::deque<Answer> answers;

    void showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement) override
    {
        boxes.push_back({icon, title, text, placement});
        if (whileOpen)
            whileOpen(boxes.back());
    }

    Answer ask(const QString& title, const QString& text, BoxPlacement placement) override
    {
        boxes.push_back({BoxIcon::Question, title, text, placement});
        if (whileOpen)
            whileOpen(boxes.back());
        if (answers.empty())
            return Answer::Cancel;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : boxes)
            out << b.text;
        return out;
    }
};

} // namespace zendrell::test
