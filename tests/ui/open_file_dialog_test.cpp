/*
 * Reads the open-file dialog while it runs modally, from a timer that fires inside the dialog's
 * own event loop. showAndCancel starts the timer and then calls the given function, which blocks;
 * the timer's callback copies what the dialog shows into a Shown and rejects it, and that lets the
 * blocked call return. One test calls ui::OpenFileDialog directly for three filter entries, the
 * other reaches the dialog through a button of the main window.
 */
#include "window_rig.h"

#include "ui/labels_events_page.h"
#include "ui/open_file_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// What the open dialog showed when it opened.
struct Shown {
    QString title;
    QStringList filters;   // the filter list as offered
    QString filter;        // the entry it opened on
    QStringList listed;    // the patterns of the files it lists
    QString defaultSuffix;
};

// Runs `open`, which shows the open dialog modally; records what the dialog
// shows and cancels it.
Shown showAndCancel(const std::function<void()>& open)
{
    Shown shown;
    bool seen = false;
    // The poll must be running before open() blocks, since nothing after that call runs until the
    // dialog closes.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The cast gives null until a QFileDialog is the active modal widget; that tick then does
        // nothing and the next one looks again.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        shown.title = dialog->windowTitle();
        // If the combo is not found, the filters stay empty and the comparisons in the tests fail.
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count(); ++i)
                shown.filters << combo->itemText(i);
            shown.filter = combo->currentText();
        }
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            shown.listed = model->nameFilters();
        shown.defaultSuffix = dialog->defaultSuffix();
        dialog->reject();
    });
    poll.start(10);
    open();
    // Catches an open() that returned without a dialog having been seen.
    EXPECT_TRUE(seen);
    return shown;
}

// The two spaces after "Sound" belong to the expected text.
const QStringList Filters{QStringLiteral("Controller Program Files (*.prg)"), QStringLiteral("Program Code Files (*.cde)"),
                          QStringLiteral("Sound  (*.wav)")};

TEST(OpenFileDialogTest, OpensOnTheCommandsFilterEntryWithItsTextAsWritten)
{
    using Filter = ui::OpenFileDialog::Filter;
    struct Case {
        Filter entry;
        QString suffix;
        int shownEntry;
        QString pattern;
    };
    const Case cases[] = {
        {Filter::ControllerProgram, QStringLiteral("prg"), 0, QStringLiteral("*.prg")},
        {Filter::ProgramCode, QStringLiteral("cde"), 1, QStringLiteral("*.cde")},
        {Filter::Sound, QStringLiteral("wav"), 2, QStringLiteral("*.wav")},
    };
    // One object serves all three cases, so an entry or suffix kept from the case before would
    // show up as a failure.
    ui::OpenFileDialog open;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern.toStdString());
        const Shown shown = showAndCancel([&] { open.choose(nullptr, QStringLiteral("Title"), k.entry, k.suffix); });
        EXPECT_EQ(shown.filters, Filters);
        EXPECT_EQ(shown.filter, Filters[k.shownEntry]);
        EXPECT_EQ(shown.listed, QStringList{k.pattern});
        EXPECT_EQ(shown.defaultSuffix, k.suffix);
    }
}

TEST(OpenFileDialogTest, SoundBrowseOpensOnTheSoundEntry)
{
    WindowRig rig;
    rig.window.show();
    const Shown shown = showAndCancel(
        [&] { QTest::mouseClick(rig.window.labelsEventsPage()->browseButton(), Qt::LeftButton); });
    EXPECT_EQ(shown.title, QStringLiteral("Select Controller Sound"));
    EXPECT_EQ(shown.filter, QStringLiteral("Sound  (*.wav)"));
    EXPECT_EQ(shown.listed, QStringList{QStringLiteral("*.wav")});
    EXPECT_EQ(shown.defaultSuffix, QStringLiteral("wav"));
}

} // namespace
} // namespace zendrell::test
