#pragma once

#include "host/file_dialogs.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace zendrell::test {

// Records every file dialog with its settings; each takes the next scripted
// answer (a path, or nothing: cancelled). With none left it is cancelled.
class FakeFileDialogs final : public FileDialogs {
public:
    struct Shown {
        Kind kind;
        FileDialogSettings settings;
    };
    std::vector<Shown> shown;
    std::deque<std::optional<QString>> answers;
    std::function<void()> whileOpen;

    std::optional<QString> choose(Kind kind, const FileDialogSettings& settings) override
    {
        shown.push_back({kind, settings});
        if (whileOpen)
            whileOpen();
        std::optional<QString> a;
        if (!answers.empty()) {
            a.swap(answers.front());
            answers.pop_front();
        }
        return a;
    }
};

} // namespace zendrell::test
