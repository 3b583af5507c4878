/*
 * Opens the real file dialog with settings that carry a filter string of label and pattern pairs,
 * and checks what the user would see. Because the dialog is modal, the call that opens it does not
 * return until it closes; a timer started beforehand looks into it from within the dialog's own
 * event loop, copies its state and cancels it. The test then compares that copy for three filter
 * entries.
 */
#include "ui/dialogs/qt_file_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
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
    // Captured by reference below, which holds because the timer can only fire while open() runs
    // its event loop inside this function.
    Shown shown;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Not up yet: the timer keeps running and looks again 10 ms later.
        if (!dialog)
            return;
        poll.stop();
        seen = true;
        shown.title = dialog->windowTitle();
        // Found by the object name Qt gives the combo in its own file dialog; a native one has no
        // such child, and the filter fields would stay empty.
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < combo->count(); ++i)
                shown.filters << combo->itemText(i);
            shown.filter = combo->currentText();
        }
        // The dialog hands the patterns of the chosen entry to its file model, so this shows that
        // the entry takes effect and is not just displayed.
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            shown.listed = model->nameFilters();
        shown.defaultSuffix = dialog->defaultSuffix();
        // Rejecting the dialog ends its event loop, which lets open() return.
        dialog->reject();
    });
    poll.start(10);
    open();
    EXPECT_TRUE(seen);
    return shown;
}

// The two blanks after "Sound" are meant: the labels must come through unchanged.
const QStringList Filters{QStringLiteral("Controller Program Files (*.prg)"), QStringLiteral("Program Code Files (*.cde)"),
                          QStringLiteral("Sound  (*.wav)")};

TEST(OpenFileDialogTest, OpensOnTheCommandsFilterEntryWithItsTextAsWritten)
{
    struct Case {
        int entry;
        QString suffix;
        QString pattern;
    };
    const Case cases[] = {
        {1, QStringLiteral("prg"), QStringLiteral("*.prg")},
        {2, QStringLiteral("cde"), QStringLiteral("*.cde")},
        {3, QStringLiteral("wav"), QStringLiteral("*.wav")},
    };
    ui::QtFileDialogs dialogs;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern.toStdString());
        FileDialogSettings settings;
        settings.title = QStringLiteral("Title");
        settings.filter = QStringLiteral(
            "Controller Program Files (*.prg)|*.prg|Program Code Files (*.cde)|*.cde|Sound  (*.wav)|*.wav");
        // Entries count from 1, the list of expected filters from 0, hence the k.entry - 1 below.
        settings.filterIndex = k.entry;
        settings.defaultExtension = k.suffix;
        const Shown shown = showAndCancel([&] { dialogs.choose(FileDialogs::Kind::Open, settings); });
        EXPECT_EQ(shown.filters, Filters);
        EXPECT_EQ(shown.filter, Filters[k.entry - 1]);
        EXPECT_EQ(shown.listed, QStringList{k.pattern});
        EXPECT_EQ(shown.defaultSuffix, k.suffix);
    }
}

} // namespace
} // namespace zendrell::test
