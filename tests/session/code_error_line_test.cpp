/*
 * Checks that a line error met in a run sends the editor to that line once, as soon as the
 * ProgramCode page shows. The run leaves the line number in pendingCodeLine; showing the page
 * passes it to the view and sets it back to 0. New code set in between drops the number, and a
 * later error replaces it.
 */
#include "support/rig.h"

#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

class CodeLineView final : public View {
public:
    void showCodeLine(int line) override { shown.push_back(line); }
    std::vector<int> shown;
};

// Line 4 counts the comment, the blank line and the rule before it.
const QString BadOnLine4 = QStringLiteral("; first\r\n\r\ninput 1 out 2\r\nInput x OUT 3\r\nout 4");

} // namespace

TEST(CodeErrorLine, TheEditorGoesToTheLineWhenItsPageShows)
{
    const struct {
        const char* name;
        QString code;
        Page pageDuringRun;
        bool codeChangedAfter;
        std::vector<int> atOnce;
        std::vector<int> onEnteringProgramCode;
    } cases[] = {
        {"page showing", BadOnLine4, Page::ProgramCode, false, {4}, {4}},
        {"page shown later", BadOnLine4, Page::Controller, false, {}, {4}},
        {"another page first", BadOnLine4, Page::Dates, false, {}, {4}},
        {"code loaded meanwhile", BadOnLine4, Page::Controller, true, {}, {}},
        {"no error", QStringLiteral("out 1\ninput 1 out 2"), Page::Controller, false, {}, {}},
        {"a number error is no line error", QStringLiteral("input 1 out x"), Page::Controller, false, {}, {}},
    };
    for (const auto& c : cases) {
        Rig rig;
        CodeLineView view;
        rig.controller.setView(&view);
        WindowCommands& window = rig.session.window();
        // The user changes the page while the first line runs.
        rig.onYield = [&](long n) {
            if (n == 1)
                window.enterPage(c.pageDuringRun);
        };
        rig.run(c.code, 500);
        EXPECT_EQ(view.shown, c.atOnce) << c.name;
        if (c.codeChangedAfter)
            rig.session.fields().code.set(QStringLiteral("out 1"));
        // Leaving for Controller first makes the next call a real entry to ProgramCode, even in
        // the row where that page was already showing.
        window.enterPage(Page::Controller);
        window.enterPage(Page::ProgramCode);
        EXPECT_EQ(view.shown, c.onEnteringProgramCode) << c.name;
        // Shown once only.
        window.enterPage(Page::Controller);
        window.enterPage(Page::ProgramCode);
        EXPECT_EQ(view.shown, c.onEnteringProgramCode) << c.name;
        EXPECT_EQ(window.pendingCodeLine(), 0) << c.name;
    }
}

TEST(CodeErrorLine, TheLatestErrorIsTheOneShown)
{
    Rig rig;
    CodeLineView view;
    rig.controller.setView(&view);
    rig.run(BadOnLine4);
    EXPECT_EQ(rig.session.window().pendingCodeLine(), 4);
    rig.run(QStringLiteral("out 1\ninptu 2 out 3"));
    EXPECT_EQ(rig.session.window().pendingCodeLine(), 2);
    rig.session.window().enterPage(Page::ProgramCode);
    EXPECT_EQ(view.shown, std::vector<int>{2});
}
