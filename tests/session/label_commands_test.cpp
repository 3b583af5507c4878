/*
 * Drives the label commands through the session's window with a scripted colour chooser and checks
 * what they leave in the setup model and on the panels. A choice or an edit changes the setup
 * model at once, while the painted colours and the captions follow when the controller page is
 * entered. The tests therefore look at both sides of that entry. The chooser needs one queued
 * answer for each time it opens.
 */
#include "labels/colour_chooser.h"
#include "support/rig.h"

#include <gtest/gtest.h>

#include <deque>

namespace zendrell::test {
namespace {

// Answers the colour chooser from a list and records where it opened.
class ScriptedChooser final : public ColourChooser {
public:
    // An empty optional stands for a cancelled chooser. Answers are used from the front, and
    // taking one from an empty deque is undefined behaviour, so a test queues as many as it makes
    // choices.
    std::deque<std::optional<ColourValue>> answers;
    std::vector<ColourValue> openedOn;
    std::optional<ColourValue> chooseColour(ColourValue start) override
    {
        openedOn.push_back(start);
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct LabelCommandsTest : ::testing::Test {
    // Declared first because the references below bind to parts of it while the fixture is being
    // constructed.
    Rig rig;
    WindowCommands& window = rig.session.window();
    SetupModel& setup = rig.setup;
    ScriptedChooser chooser;

    LabelCommandsTest() { window.setColourChooser(&chooser); }
};

TEST_F(LabelCommandsTest, TheChooserOpensOnTheColourLastChosenInIt)
{
    // Red sits in the low byte: 0x000000FF is stored by name as clRed, while 0x0080FFFF is stored
    // as $ and eight hex digits.
    chooser.answers = {ColourValue{0x000000FF}, std::nullopt, ColourValue{0x0080FFFF}, ColourValue{0x00123456}};
    setup.programSaved = true;
    window.chooseLabelColour(LabelPanel::Inputs);
    EXPECT_EQ(setup.inputLabelColour, QStringLiteral("clRed"));
    EXPECT_FALSE(setup.programSaved);

    setup.programSaved = true;
    window.chooseLabelColour(LabelPanel::Outputs); // cancelled
    EXPECT_EQ(setup.outputLabelColour, QStringLiteral("$0080FFFF"));
    EXPECT_TRUE(setup.programSaved);

    // The confirmed colour equals the text already stored, so only the cleared saved flag tells
    // this confirmation from the cancel before it.
    window.chooseLabelColour(LabelPanel::Outputs);
    EXPECT_EQ(setup.outputLabelColour, QStringLiteral("$0080FFFF"));
    EXPECT_FALSE(setup.programSaved);
    window.chooseLabelColour(LabelPanel::Inputs);
    EXPECT_EQ(setup.inputLabelColour, QStringLiteral("$00123456"));

    // Black the first time; a cancel leaves the last confirmed colour.
    EXPECT_EQ(chooser.openedOn, (std::vector<ColourValue>{0x00000000, 0x000000FF, 0x000000FF, 0x0080FFFF}));
}

TEST_F(LabelCommandsTest, ColoursAndCaptionsShowOnlyAtTheNextEntryToTheControllerPage)
{
    chooser.answers = {ColourValue{0x000000FF}};
    window.chooseLabelColour(LabelPanel::Outputs);
    setup.inputLabels[2].set(QStringLiteral("Door open"));
    setup.outputLabels[8].set(QStringLiteral("Siren"));
    EXPECT_EQ(window.labelColours().output(1), LabelColours::Initial);
    EXPECT_EQ(setup.inputCaptions[2], QString());

    // Entering a page other than the controller page must leave the chosen colour unpainted.
    window.enterPage(Page::LabelsEvents);
    EXPECT_EQ(window.labelColours().output(1), LabelColours::Initial);
    window.enterPage(Page::Controller);
    // Output 8 stands in for the whole panel: one choice colours the outputs, and the inputs keep
    // their initial colour.
    EXPECT_EQ(window.labelColours().output(8), 0x000000FFu);
    EXPECT_EQ(window.labelColours().input(1), LabelColours::Initial);
    EXPECT_EQ(setup.inputCaptions[2], QStringLiteral("Door open"));
    EXPECT_EQ(setup.outputCaptions[8], QStringLiteral("Siren"));
}

TEST_F(LabelCommandsTest, AColourThatDoesNotReadEndsTheControllerPageEntryThere)
{
    setup.inputLabelColour = QStringLiteral("clLime");
    setup.outputLabelColour = QStringLiteral("teal-ish");
    setup.inputLabels[1].set(QStringLiteral("Start"));
    setup.outputByte = 9;
    // 9 is 8 + 1, outputs 4 and 1 switched on, so reading 0 later proves that the entry switched
    // them off.
    rig.controller.showAndCommitOutputs(9);

    window.enterPage(Page::Controller);
    // An assertion that ends the test, since the next lines index the first box.
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].title, QStringLiteral("Zendrell"));
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("'teal-ish' is not a valid integer value."));
    EXPECT_EQ(rig.data(), 0);                                // done before the colours
    EXPECT_EQ(window.labelColours().input(5), 0x0000FF00u); // painted before the failure
    EXPECT_EQ(window.labelColours().output(1), LabelColours::Initial);
    EXPECT_EQ(setup.inputCaptions[1], QString()); // not reached
}

TEST_F(LabelCommandsTest, LabelFieldsTakeThirtyCharactersFromTheUser)
{
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(setup.inputLabels[static_cast<std::size_t>(n)].maxLength(), 30);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(setup.outputLabels[static_cast<std::size_t>(n)].maxLength(), 30);
    setup.programSaved = true;
    setup.outputLabels[3].set(QStringLiteral("Pump"));
    EXPECT_FALSE(setup.programSaved);
}

} // namespace
} // namespace zendrell::test
