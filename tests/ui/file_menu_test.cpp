/*
 * Exercises the main window's File commands in a temporary folder, with a rig that answers file
 * dialogs and message boxes from prepared lists. A test puts the coming answers in the rig,
 * triggers a command, then checks the dialogs and boxes the rig recorded and the bytes left on
 * disk. Answers have to be set before the trigger, and the records grow through a whole test, so
 * expected counts include its earlier steps. One test drives the Qt file dialog itself instead of
 * the rig's answers.
 */
#include "window_rig.h"

#include "ui/pages/labels_events_page.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

class FileMenuTest : public ::testing::Test {
protected:
    FileMenuTest() { rig->session.files().setPlaces({at("zendrell.ini"), folder}); }

    QString at(const QString& name) const { return QDir(folder).filePath(name); }
    // A file that can't be opened gives a marker text, so a missing file doesn't compare equal to
    // an empty one.
    QByteArray bytesOf(const QString& name) const
    {
        QFile f(at(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(at(name));
        // A failure here leaves only this helper; the calling test goes on. The bytes are flushed
        // when f closes at the end of the scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The order of these members matters: folder is derived from dir, and w and s refer into the
    // rig. Destruction runs backwards, so the rig is gone before the temporary folder is deleted.
    QTemporaryDir dir;
    QString folder = QDir(dir.path()).absolutePath();
    std::unique_ptr<WindowRig> rig = std::make_unique<WindowRig>();
    ui::MainWindow& w = rig->window;
    SetupModel& s = rig->setup;
};

TEST_F(FileMenuTest, ItemsStandInTheirOrderAndWork)
{
    QStringList texts;
    for (QAction* a : w.fileMenu()->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(texts, (QStringList{"&Load All...", "Load &Code...", "-", "&Save All...", "Save C&ode...", "-",
                                  "Save &Event Log...", "-", "E&xit"}));
    // The index skips separators: 0 is Load All, 4 is Save Event Log, and Exit at 5 is left out.
    // An answer of std::nullopt cancels the dialog. Each command adds one record, so after i = 2
    // three have been seen.
    for (int i = 0; i < 5; ++i) {
        rig->fileAnswers = {std::nullopt};
        w.fileAction(i)->trigger();
        EXPECT_EQ(rig->fileDialogsSeen.size(), static_cast<std::size_t>(i + 1)) << i;
    }
}

TEST_F(FileMenuTest, TheDialogsShowWhatEachCommandSetsUp)
{
    writeFile("pump.cde", "out 1");
    rig->fileAnswers = {at("pump.cde")};
    w.fileAction(1)->trigger(); // Load Code
    rig->fileAnswers = {std::nullopt};
    w.fileAction(2)->trigger(); // Save All, cancelled: saved under the code file's path
    rig->fileAnswers = {std::nullopt};
    w.fileAction(4)->trigger(); // Save Event Log
    rig->fileAnswers = {std::nullopt};
    QTest::mouseClick(w.labelsEventsPage()->browseButton(), Qt::LeftButton);

    using Seen = WindowRig::FileDialogSeen;
    // One row per command above, in the order triggered. The loaded pump.cde is what makes Save
    // All propose pump.prg; the two flags at the end are true for the save dialogs only.
    const std::vector<Seen> expected{
        {"Load Program Code File", folder, "Program Code Files (*.cde)", "cde", "", false, false},
        {"Save Controller Program As...", folder, "Controller Program File (*.prg)", "prg", "pump.prg", true, true},
        {"Save Event Log As..", folder, "Log File (*.log)", "log", "*.log", true, true},
        // Browse proposes the open dialog's last choice, in its folder; the
        // entry keeps its two blanks.
        {"Select Controller Sound", folder, "Sound  (*.wav)", "wav", "pump.cde", false, false},
    };
    // A mismatch has to end the test here, since the loop indexes the records up to
    // expected.size().
    ASSERT_EQ(rig->fileDialogsSeen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Seen& seen = rig->fileDialogsSeen[i];
        const Seen& want = expected[i];
        EXPECT_EQ(seen.title, want.title) << i;
        EXPECT_EQ(seen.folder, want.folder) << i;
        EXPECT_EQ(seen.filter, want.filter) << i;
        EXPECT_EQ(seen.suffix, want.suffix) << i;
        EXPECT_EQ(seen.fileName, want.fileName) << i;
        EXPECT_EQ(seen.save, want.save) << i;
        EXPECT_EQ(seen.confirmsOverwrite, want.confirmsOverwrite) << i;
    }
    EXPECT_EQ(bytesOf("pump.cde"), QByteArray("out 1"));
}

TEST_F(FileMenuTest, TheSaveDialogAsksBeforeReplacingAFileAndAddsTheExtension)
{
    writeFile("old.prg", "previous");
    ui::QtFileDialogs dialogs;
    FileDialogSettings settings;
    settings.title = QStringLiteral("Save Controller Program As...");
    settings.filter = QStringLiteral("Controller Program File (*.prg)|*.prg");
    settings.defaultExtension = QStringLiteral("prg");
    settings.folder = folder;

    // Each run: the name to type, the answer to a replace question (if one comes).
    struct Run {
        QString typed;
        QMessageBox::StandardButton replace;
        std::optional<QString> chosen;
        bool asked;
    };
    // The Yes of the third run goes unused: new.prg doesn't exist, so no question comes, and the
    // default extension turns "new" into new.prg.
    const Run runs[] = {
        {QStringLiteral("old.prg"), QMessageBox::No, std::nullopt, true},
        {QStringLiteral("old.prg"), QMessageBox::Yes, at("old.prg"), true},
        {QStringLiteral("new"), QMessageBox::Yes, at("new.prg"), false},
    };
    for (const Run& run : runs) {
        bool asked = false;
        // choose() blocks while the dialog is open, so the user's actions are queued as timers
        // that fire in its event loop. The inner timer has to be queued before accept(): the
        // replace question holds accept() in a nested loop, and only a timer already waiting can
        // answer it.
        dialogs.beforeShow = [&](QFileDialog& d) {
            QTimer::singleShot(0, &d, [&] {
                QTimer::singleShot(0, &d, [&] {
                    // The replace question, if the dialog asked one.
                    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                        asked = true;
                        box->button(run.replace)->click();
                    }
                });
                d.selectFile(run.typed);
                // QFileDialog declares accept() protected, so it is invoked by name through the
                // meta-object.
                QMetaObject::invokeMethod(&d, "accept");
                if (d.isVisible())
                    d.reject(); // refused to replace: the user gives up
            });
        };
        EXPECT_EQ(dialogs.choose(FileDialogs::Kind::Save, settings), run.chosen) << run.typed.toStdString();
        EXPECT_EQ(asked, run.asked) << run.typed.toStdString();
    }
    EXPECT_EQ(bytesOf("old.prg"), QByteArray("previous")); // the dialog only chooses
}

TEST_F(FileMenuTest, TheFileLabelNamesTheLoadedCode)
{
    writeFile("pump.cde", "out 1");
    rig->fileAnswers = {at("pump.cde")};
    w.fileAction(1)->trigger();
    // isVisible() needs the window itself to be shown; otherwise the label would count as hidden
    // on both pages.
    w.show();
    w.tabs()->setCurrentIndex(static_cast<int>(Page::ProgramCode));
    EXPECT_TRUE(w.fileLabel()->isVisible());
    EXPECT_EQ(w.fileLabel()->text(), QStringLiteral("pump"));
    w.tabs()->setCurrentIndex(static_cast<int>(Page::Controller));
    EXPECT_FALSE(w.fileLabel()->isVisible());
}

TEST_F(FileMenuTest, ClosingAsksBelowTheWindowCornerAndCancelKeepsTheWindow)
{
    w.show();
    s.code.set(QStringLiteral("out 1"));
    s.outputByte = 1;
    rig->answers = {QMessageBox::Cancel};
    QTest::mouseClick(w.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(rig->boxes.size(), 1u);
    EXPECT_EQ(rig->boxes[0].title, QStringLiteral("Confirm"));
    EXPECT_EQ(rig->boxes[0].text, QStringLiteral("Reset Output Port to zero before closing?"));
    EXPECT_EQ(rig->boxes[0].icon, QMessageBox::Question);
    // The box is placed relative to the window: with the window at (200, 150) it would stand at
    // (230, 250).
    EXPECT_EQ(rig->boxes[0].pos, w.pos() + QPoint(30, 100));

    // Yes, then Yes: the port goes to 0 and the program is saved with
    // "Outputs" 0 under the name chosen.
    rig->port.set(WindowRig::Lpt2, 1);
    rig->answers = {QMessageBox::Yes, QMessageBox::Yes};
    rig->fileAnswers = {at("end.prg")};
    w.fileAction(5)->trigger(); // Exit
    EXPECT_FALSE(w.isVisible());
    // One box from the cancelled close plus two from Exit, so index 2 is the save question.
    ASSERT_EQ(rig->boxes.size(), 3u);
    EXPECT_EQ(rig->boxes[2].text, QStringLiteral("Save Current Program?"));
    EXPECT_EQ(rig->data(), 0);
    // The line breaks on both sides pin the whole line; a bare "Outputs=0" would also match the
    // start of a longer value.
    EXPECT_TRUE(bytesOf("end.prg").contains("\r\nOutputs=0\r\n"));
    // Saving the program as end.prg also writes the code beside it, under the same base name.
    EXPECT_EQ(bytesOf("end.cde"), QByteArray("out 1"));
}

TEST_F(FileMenuTest, ARunGoesOnWhenClosingIsCancelled)
{
    w.show();
    s.code.set(QStringLiteral("out 1\nout 2\nout 3"));
    rig->onYield = [&](long n) {
        if (n == 200) {
            rig->answers = {QMessageBox::Cancel};
            w.close();
        }
    };
    // The limit counts on from the pump's present count and has to be set before the click that
    // starts the run.
    rig->stopAfter = rig->pump.count + 3000;
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    // A count this high shows that the run went on well past the close attempt at 200.
    EXPECT_GE(rig->pump.count, 3000);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(rig->boxes.size(), 1u);
}

} // namespace
} // namespace zendrell::test
