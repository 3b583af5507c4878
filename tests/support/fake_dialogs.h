#pragma once

#include "base/dialogs.h"

#include <functional>
#include <vector>

namespace zendrell::test {

// Records every box; a box may run an action while it is "open".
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

    void showMessage(BoxIcon icon, const QString& title, const QString& text, BoxPlacement placement) override
    {
        boxes.push_back({icon, title, text, placement});
        if (whileOpen)
            whileOpen(boxes.back());
    }
};

} // namespace zendrell::test
