/*
 * Drives the tester page inside a complete window, with a rig supplying the port, the message box
 * answers and the log. Clicks, keys and controller calls go in; lamps, text fields and port data
 * are read back. Selecting the tester page polls the inputs inside the selecting call, so whatever
 * must happen while the page is in sight is queued on the rig's script beforehand. The checks
 * after that call compare what the queued steps stored.
 */
#include "ui/window_rig.h"

#include "ui/widgets/colour_paint.h"
#include "ui/pages/controller_page.h"
#include "ui/dialogs/information_box.h"
#include "ui/pages/io_tester_page.h"
#include "ui/pages/labels_events_page.h"
#include "ui/widgets/lamp.h"
#include "ui/dialogs/qt_colour_chooser.h"

#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QMessageBox>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// The rig has to stay the first member, because the references and the page pointer are
// initialised from it. gtest builds a new fixture for each test, so toggles and port data start
// afresh.
class IoTesterPageTest : public ::testing::Test {
protected:
    std::unique_ptr<WindowRig> rig = std::make_unique<WindowRig>();
    ui::MainWindow& w = rig->window;
    ui::IoTesterPage* page = w.ioTesterPage();
    Controller& c = rig->controller;
    IoTester& tester = rig->session.tester();

    void SetUp() override { w.show(); }

    // Packs lamp states into a byte with lamp 1 as bit 0: lamps 1 and 4 lit give 1 + 8 = 0x09. A
    // count above 8 would lose the upper lamps in the cast.
    static std::uint8_t lampBits(const std::function<ui::Lamp*(int)>& lamp, int count)
    {
        std::uint8_t bits = 0;
        for (int n = 1; n <= count; ++n)
            if (lamp(n)->isOn())
                bits |= static_cast<std::uint8_t>(1u << (n - 1));
        return bits;
    }
    std::uint8_t testerInputLamps() const { return lampBits([this](int n) { return page->inputLamp(n); }, 5); }
    std::uint8_t testerOutputLamps() const { return lampBits([this](int n) { return page->outputLamp(n); }, 8); }
    std::uint8_t controllerOutputLamps() const
    {
        return lampBits([this](int n) { return w.controllerPage()->outputLamp(n); }, 8);
    }
    // The enumerators serve as tab indexes, so the order of Page must match the order of the tabs.
    // For the tester page the call returns after its polling has ended.
    void showPage(Page p) { w.tabs()->setCurrentIndex(static_cast<int>(p)); }
};

TEST_F(IoTesterPageTest, ShowsThePanelsAsLaidOut)
{
    // Captions after start-up: the port, in large bold type.
    EXPECT_EQ(page->outputsCaption()->text(), QStringLiteral("LPT2: Outputs"));
    EXPECT_EQ(page->inputsCaption()->text(), QStringLiteral("LPT2: Inputs"));
    for (QLabel* caption : {page->inputsCaption(), page->outputsCaption()}) {
        EXPECT_TRUE(caption->font().bold());
        EXPECT_GT(caption->font().pointSizeF(), page->font().pointSizeF() * 1.4);
    }
    EXPECT_EQ(page->inputSense()->text(), QStringLiteral("Inputs are Active High"));
    for (QFrame* panel : {page->inputsPanel(), page->outputsPanel()}) {
        EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
        EXPECT_EQ(panel->palette().color(QPalette::Window),
                  ui::paintColour(systemColour(SystemColour::ActiveBorder), panel->palette()));
    }

    // Every text of the page, typing errors included.
    QStringList texts;
    for (QLabel* l : page->findChildren<QLabel*>())
        texts << l->text();
    for (const char* t : {"16", "8", "4", "2", "1", "128", "64", "32", "Decimal Value:", "Hex Vlaue:", "___"})
        EXPECT_TRUE(texts.contains(QLatin1String(t))) << t;
    EXPECT_EQ(texts.count(QStringLiteral("Hex Vlaue:")), 2);
    EXPECT_EQ(page->sendDecimalButton()->text(), QStringLiteral("Send Dec"));
    EXPECT_EQ(page->sendHexButton()->text(), QStringLiteral("Send Hex"));
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(page->bitButton(n)->text().isEmpty());

    // Bit 0 on the right; every bit name with its pin as a hover hint.
    const QStringList inputPins{"Pin 15", "Pin 13", "Pin 12", "Pin 10", "Pin 11 (Inverted)"};
    for (int bit = 0; bit < 5; ++bit) {
        EXPECT_EQ(page->inputBitName(bit)->text(), QStringLiteral("d%1").arg(bit));
        EXPECT_EQ(page->inputBitName(bit)->toolTip(), inputPins[bit]);
    }
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(page->outputBitName(bit)->text(), QStringLiteral("d%1").arg(bit));
        EXPECT_EQ(page->outputBitName(bit)->toolTip(), QStringLiteral("Pin %1").arg(bit + 2));
    }
    EXPECT_TRUE(page->invertedBar()->font().bold());

    // Laid out once the page is shown (which polls its inputs).
    rig->script.then(QStringLiteral("look"), [&] {
        for (int bit = 1; bit < 5; ++bit)
            EXPECT_LT(page->inputBitName(bit)->x(), page->inputBitName(bit - 1)->x()) << bit;
        for (int bit = 1; bit < 8; ++bit) {
            EXPECT_LT(page->outputBitName(bit)->x(), page->outputBitName(bit - 1)->x()) << bit;
            EXPECT_LT(page->bitButton(bit + 1)->x(), page->bitButton(bit)->x()) << bit;
            // Buttons count from 1 and bit names from 0, so button bit + 1 belongs to name bit.
            // One pixel of slack allows for rounding when centres are taken of odd and even
            // widths.
            EXPECT_NEAR(page->bitButton(bit + 1)->geometry().center().x(), page->outputBitName(bit)->geometry().center().x(), 1);
        }
        // The bar stands right over d4, nothing between them.
        const QRect bar = page->invertedBar()->geometry();
        const QRect d4 = page->inputBitName(4)->geometry();
        EXPECT_EQ(bar.center().x(), d4.center().x());
        EXPECT_LE(bar.bottom(), d4.top());
        // QRect::bottom() is top + height - 1, so touching rectangles differ by 1 here and the
        // limit of 6 admits five empty pixel rows.
        EXPECT_LE(d4.top() - bar.bottom(), 6);
        EXPECT_TRUE(page->rect().contains(page->outputsPanel()->geometry()));
    });
    // Before the first read: the input lamps red, the read-outs 31 and 1F.
    EXPECT_EQ(testerInputLamps(), 0x1F);
    // All five bits set: 16 + 8 + 4 + 2 + 1 = 31 = 0x1F. During polling the read-outs show the
    // complement of the lamps instead, as the polling test expects with lamps 0x09 and read-out
    // 22.
    EXPECT_EQ(page->decimalReadout()->text(), QStringLiteral("31"));
    EXPECT_EQ(page->hexReadout()->text(), QStringLiteral("1F"));
    EXPECT_EQ(testerOutputLamps(), 0);
    showPage(Page::IoTester);
    // Proves that the queued step ran; without this the layout checks could be skipped unnoticed.
    EXPECT_TRUE(rig->script.finished());
}

TEST_F(IoTesterPageTest, KeyFiltersAndLengthsOfTheByteFields)
{
    QLineEdit* decimal = page->decimalField();
    QLineEdit* hex = page->hexField();
    decimal->clear();
    c.testerDecimal().set(QString());
    QTest::keyClicks(decimal, QStringLiteral("1a-2 34"));
    // The letter, the minus and the space are dropped, leaving 1, 2, 3 and 4. The field holds
    // three characters, so the 4 is refused.
    EXPECT_EQ(decimal->text(), QStringLiteral("123"));
    EXPECT_EQ(c.testerDecimal().text(), QStringLiteral("123"));
    QTest::keyClick(decimal, Qt::Key_Backspace);
    EXPECT_EQ(decimal->text(), QStringLiteral("12"));

    hex->clear();
    c.testerHex().set(QString());
    QTest::keyClicks(hex, QStringLiteral("g -f"));
    EXPECT_EQ(hex->text(), QStringLiteral("F"));
    QTest::keyClicks(hex, QStringLiteral("a9"));
    // The A fills the second and last place, so the 9 is refused although it is a valid digit.
    EXPECT_EQ(hex->text(), QStringLiteral("FA"));
    EXPECT_EQ(c.testerHex().text(), QStringLiteral("FA"));
}

// A run commits the output byte at every real output line, and the byte
// fields follow it. While their page is hidden (always, during a run) they
// take only the last text at the next pass of the event loop: laying out a
// text per commit cost the window's scan a quarter of its time.
TEST_F(IoTesterPageTest, HiddenByteFieldsTakeOnlyTheLastByteOfAPass)
{
    ASSERT_FALSE(page->decimalField()->isVisible());
    int decimalTexts = 0, hexTexts = 0;
    QObject::connect(page->decimalField(), &QLineEdit::textChanged, [&] { ++decimalTexts; });
    QObject::connect(page->hexField(), &QLineEdit::textChanged, [&] { ++hexTexts; });
    for (int byte = 1; byte <= 200; ++byte)
        c.commitOutputByte(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(decimalTexts + hexTexts, 0);
    EXPECT_EQ(c.testerDecimal().text(), QStringLiteral("200"));
    // Carries out the pending update without waiting for the event loop. 200 is 12 * 16 + 8, hence
    // C8, and each field changes once for 200 commits.
    w.flushView();
    EXPECT_EQ(page->decimalField()->text(), QStringLiteral("200"));
    EXPECT_EQ(page->hexField()->text(), QStringLiteral("C8"));
    EXPECT_EQ(decimalTexts, 1);
    EXPECT_EQ(hexTexts, 1);
}

TEST_F(IoTesterPageTest, BitButtonsAndSendButtons)
{
    // The page is not shown: its byte fields take their texts at the next
    // pass of the event loop (flushView).
    QTest::mouseClick(page->bitButton(3), Qt::LeftButton);
    // Button 3 drives bit 2, value 4. The tester's lamps follow, but the controller page's lamps
    // stay dark for a bit button; they light up for a sent byte, as the next steps show.
    EXPECT_EQ(rig->data(), 4);
    EXPECT_EQ(testerOutputLamps(), 0x04);
    EXPECT_EQ(controllerOutputLamps(), 0);
    w.flushView();
    EXPECT_EQ(page->decimalField()->text(), QStringLiteral("4"));
    EXPECT_EQ(page->hexField()->text(), QStringLiteral("04"));

    page->decimalField()->selectAll();
    QTest::keyClicks(page->decimalField(), QStringLiteral("300"));
    QTest::mouseClick(page->sendDecimalButton(), Qt::LeftButton);
    // The port takes a byte, so 300 becomes 300 - 256 = 44 = 32 + 8 + 4, or 2C in hex. Afterwards
    // the field shows the byte sent, not the text typed.
    EXPECT_EQ(rig->data(), 44);
    EXPECT_EQ(testerOutputLamps(), 44);
    EXPECT_EQ(controllerOutputLamps(), 44);
    w.flushView();
    EXPECT_EQ(page->decimalField()->text(), QStringLiteral("44"));
    EXPECT_EQ(page->hexField()->text(), QStringLiteral("2C"));

    page->hexField()->selectAll();
    QTest::keyClicks(page->hexField(), QStringLiteral("ff"));
    page->sendHexButton()->setFocus();
    QTest::keyClick(page->sendHexButton(), Qt::Key_Space);
    EXPECT_EQ(rig->data(), 255);

    // From the keyboard: a bit button takes the focus and Space clicks it.
    // Sending 44 and then 255 left toggle 4 out of step: its first click
    // drives bit 3 to where it is.
    page->bitButton(4)->setFocus();
    QTest::keyClick(page->bitButton(4), Qt::Key_Space);
    EXPECT_EQ(rig->data(), 255);
    page->bitButton(8)->setFocus();
    QTest::keyClick(page->bitButton(8), Qt::Key_Space);
    // Toggle 8 is in step, unlike toggle 4: bit 7 is high and the click clears it, 255 - 128 =
    // 127.
    EXPECT_EQ(rig->data(), 127);
    EXPECT_FALSE(page->outputLamp(8)->isOn());
    EXPECT_TRUE(rig->boxes.empty());
}

TEST_F(IoTesterPageTest, TabRunsAlongTheBitButtonsThenTheFieldsAndTheirButtons)
{
    std::vector<QWidget*> chain;
    for (int n = 8; n >= 1; --n)
        chain.push_back(page->bitButton(n));
    chain.insert(chain.end(), {page->decimalField(), page->sendDecimalButton(), page->hexField(), page->sendHexButton()});
    std::vector<QWidget*> seen;
    w.activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so without
    // this wait the chain could not be followed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    rig->script.then(QStringLiteral("tab along"), [&] {
        chain[0]->setFocus(Qt::TabFocusReason);
        seen.push_back(QApplication::focusWidget());
        // Stops when the focus is lost, because keyClick needs a widget; seen then ends with a
        // null pointer and the comparison fails.
        for (std::size_t i = 1; i < chain.size() && QApplication::focusWidget(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen.push_back(QApplication::focusWidget());
        }
    });
    showPage(Page::IoTester);
    EXPECT_EQ(seen, chain);
}

TEST_F(IoTesterPageTest, PollingPaintsTheInputsWhileTheButtonsStillWork)
{
    rig->setInputs({1, 4});
    std::uint8_t lampsSeen = 0;
    QString decimalSeen, hexSeen;
    rig->pollFor(100000);
    // Waits until polling is under way, so that the lamps show inputs that were read and not the
    // start values. Locals keep the results, because the page is left before the checks run.
    rig->script.when(QStringLiteral("look"), [&] { return tester.passes() >= 2; }, [&] {
        lampsSeen = testerInputLamps();
        decimalSeen = page->decimalReadout()->text();
        hexSeen = page->hexReadout()->text();
        QTest::mouseClick(page->bitButton(2), Qt::LeftButton);
    });
    // Leaving the page ends the polling. This call is nested inside the showPage below, which can
    // then return.
    rig->script.then(QStringLiteral("program code"), [&] { showPage(Page::ProgramCode); });
    showPage(Page::IoTester);

    EXPECT_TRUE(rig->script.finished());
    // Inputs 1 and 4 light bits 0 and 3, so the lamps read 1 + 8 = 9. The read-out is the
    // complement in five bits: 31 - 9 = 22 = 0x16.
    EXPECT_EQ(lampsSeen, 0x09);
    EXPECT_EQ(decimalSeen, QStringLiteral("22"));
    EXPECT_EQ(hexSeen, QStringLiteral("16"));
    EXPECT_EQ(rig->logTexts(), QStringList{QStringLiteral("Stopped")});
    // The bit button acted; the end of the polling switched it off again.
    EXPECT_EQ(rig->port.at(WindowRig::Lpt2), 0);
    EXPECT_EQ(testerOutputLamps(), 0);
    EXPECT_EQ(tester.pollingLoops(), 0);
    EXPECT_EQ(w.currentPage(), Page::ProgramCode);
}

TEST_F(IoTesterPageTest, ClosingTheWindowEndsThePolling)
{
    rig->pollFor(100000);
    // Neither reset the outputs nor save: the window closes.
    rig->answers = {QMessageBox::No, QMessageBox::No};
    rig->script.then(QStringLiteral("close"), [&] { w.close(); });
    showPage(Page::IoTester);
    EXPECT_TRUE(rig->script.finished());
    EXPECT_EQ(tester.pollingLoops(), 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(IoTesterPageTest, TheHelpPanelOpensTheInformationBoxWithThePinNote)
{
    w.move(60, 40);
    bool modal = false, visible = false;
    QPoint at;
    QSize size;
    QString text, title;
    rig->script.then(QStringLiteral("help"), [&] {
        ASSERT_FALSE(w.helpPanel()->isHidden());
        // The timer has to be set before the click. The click opens a modal box and does not
        // return until the box closes, so this code runs in the box's own event loop and ends it
        // with OK.
        QTimer::singleShot(0, [&] {
            ui::InformationBox* box = w.informationBox();
            visible = box->isVisible();
            modal = QApplication::activeModalWidget() == box;
            at = box->pos();
            size = box->frameGeometry().size();
            text = box->text();
            title = box->windowTitle();
            QTest::mouseClick(box->okButton(), Qt::LeftButton);
        });
        QTest::mouseClick(w.helpPanel(), Qt::LeftButton);
    });
    showPage(Page::IoTester);
    EXPECT_TRUE(rig->script.finished());
    EXPECT_TRUE(visible);
    EXPECT_TRUE(modal);
    EXPECT_EQ(title, QStringLiteral("Information"));
    EXPECT_EQ(text, QStringLiteral("Hover mouse over d0 to d7 for PC parallel port pin numbers"));
    EXPECT_EQ(at, w.frameGeometry().topLeft() + QPoint(10, 100));
    EXPECT_EQ(size, QSize(235, 100));
    EXPECT_FALSE(w.informationBox()->isVisible());
}

TEST_F(IoTesterPageTest, PortMenuRewritesTheCaptionsAndTheInputSense)
{
    w.lpt1Action()->trigger();
    EXPECT_TRUE(w.lpt1Action()->isChecked());
    EXPECT_FALSE(w.lpt2Action()->isChecked());
    EXPECT_EQ(page->outputsCaption()->text(), QStringLiteral("LPT1: Outputs"));
    EXPECT_EQ(page->inputsCaption()->text(), QStringLiteral("LPT1: Inputs"));
    w.inputsActiveHighAction()->trigger();
    EXPECT_FALSE(w.inputsActiveHighAction()->isChecked());
    EXPECT_EQ(page->inputSense()->text(), QStringLiteral("Inputs are Active Low"));
    w.disableOutputsAction()->trigger();
    // isHidden() reads the label's own flag; isVisible() would also be false whenever the
    // controller page is not the current tab.
    EXPECT_FALSE(w.controllerPage()->outputsDisabledLabel()->isHidden());
    w.disableOutputsAction()->trigger();
    EXPECT_TRUE(w.controllerPage()->outputsDisabledLabel()->isHidden());

    rig->setup.programSaved = true;
    // Emitted by hand, as if the menu were opening: that alone marks the program as unsaved, with
    // no entry chosen.
    emit w.portMenu()->aboutToShow();
    EXPECT_FALSE(rig->setup.programSaved);
}

TEST_F(IoTesterPageTest, ColourButtonsShareOneChooserAndShowAtTheControllerPage)
{
    std::vector<QColor> openedOn;
    std::vector<QColor> answers{QColor(255, 0, 0), QColor(255, 255, 128)};
    // Runs before the dialog appears, so the answer is queued by timer and given once the dialog
    // has its event loop. openedOn grows first, which makes its size minus one the index of the
    // answer; two openings are provided for. The answer is captured by value because the local is
    // gone when the timer fires.
    w.colourChooser().beforeShow = [&](QColorDialog& dialog) {
        openedOn.push_back(dialog.currentColor());
        const QColor answer = answers[openedOn.size() - 1];
        QTimer::singleShot(0, &dialog, [&dialog, answer] {
            dialog.setCurrentColor(answer);
            dialog.accept();
        });
    };
    showPage(Page::LabelsEvents);
    const QColor before = w.controllerPage()->inputLabel(1)->palette().color(QPalette::Window);
    QTest::mouseClick(w.labelsEventsPage()->inputColourButton(), Qt::LeftButton);
    EXPECT_EQ(rig->setup.inputLabelColour, QStringLiteral("clRed"));
    QTest::mouseClick(w.labelsEventsPage()->outputColourButton(), Qt::LeftButton);
    // This colour is stored as hex with blue first: 80 is blue 128, then FF green and FF red.
    EXPECT_EQ(rig->setup.outputLabelColour, QStringLiteral("$0080FFFF"));
    ASSERT_EQ(openedOn.size(), 2u);
    EXPECT_EQ(openedOn[0], QColor(0, 0, 0));
    EXPECT_EQ(openedOn[1], QColor(255, 0, 0));
    // The setup already holds the new colours, but the label keeps its old one until the
    // controller page is shown.
    EXPECT_EQ(w.controllerPage()->inputLabel(1)->palette().color(QPalette::Window), before);

    showPage(Page::Controller);
    EXPECT_EQ(w.controllerPage()->inputLabel(5)->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(w.controllerPage()->outputLabel(8)->palette().color(QPalette::Window), QColor(255, 255, 128));
}

} // namespace
} // namespace zendrell::test
