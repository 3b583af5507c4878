// Each example of the examples/ folder loads in the window with Load All and
// runs there without a box.
#include "window_rig.h"

#include "examples/example_files.h"
#include "files/ini_document.h"
#include "ui/pages/controller_page.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// An unreadable file gives a marker text instead of an empty one, so that a missing example fails
// the comparisons rather than matching an empty editor.
QString textOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

class ExampleInWindow : public ::testing::TestWithParam<std::string> {};

TEST_P(ExampleInWindow, LoadsWithItsLabelsAndCodeAndRuns)
{
    // Declared before the rig, so the folder is removed only after the window that uses it is
    // gone.
    QTemporaryDir dir;
    WindowRig rig;
    rig.session.files().setPlaces({QDir(dir.path()).filePath(QStringLiteral("zendrell.ini")), dir.path()});
    ui::MainWindow& w = rig.window;
    const QString program = exampleFile(GetParam(), ".prg");
    // The program file is also parsed here directly, so the labels on the page are compared with
    // the file and not with what the loading made of it.
    const IniDocument keys = IniDocument::parse(textOf(program));

    // The path the file dialog will answer with; exactly one dialog may have asked for it.
    rig.fileAnswers = {program};
    w.fileAction(0)->trigger(); // Load All
    ASSERT_EQ(rig.fileDialogsSeen.size(), 1u);
    for (const WindowRig::Box& box : rig.boxes)
        ADD_FAILURE() << "box " << box.title.toStdString() << ": " << box.text.toStdString();

    int labelled = 0;
    for (int n = 1; n <= 13; ++n) {
        // Labels 1 to 5 belong to the inputs and 6 to 13 to outputs 1 to 8, so Label6 is output 1.
        const QString label = keys.readText(u"Zendrell", QStringLiteral("Label%1").arg(n), {});
        labelled += label.isEmpty() ? 0 : 1;
        const QLabel* shown =
            n <= 5 ? w.controllerPage()->inputLabel(n) : w.controllerPage()->outputLabel(n - 5);
        EXPECT_EQ(shown->text().toStdString(), label.toStdString()) << "Label" << n;
    }
    EXPECT_GE(labelled, 2) << "an input and an output at least";
    QString code = textOf(exampleFile(GetParam(), ".cde"));
    // The editor's plain text has bare newlines, whereas the stored code compared at the end keeps
    // the line ends of the file.
    code.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(w.codeEditor()->toPlainText().toStdString(), code.toStdString());
    EXPECT_EQ(w.fileLabel()->text().toStdString(), GetParam());

    // Run, then Stop after a while: no box, and the code as it was (Run
    // turns it into lower case, which it is already).
    rig.stopAfter = rig.pump.count + 5000;
    QTest::mouseClick(w.runButton(), Qt::LeftButton);
    for (const WindowRig::Box& box : rig.boxes)
        ADD_FAILURE() << "box " << box.title.toStdString() << ": " << box.text.toStdString();
    EXPECT_EQ(rig.logTexts().value(0).toStdString(), "Started");
    EXPECT_EQ(rig.setup.code.text().toStdString(), textOf(exampleFile(GetParam(), ".cde")).toStdString());
}

// The example's name becomes the test's name, so it must be unique and made of letters, digits and
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleInWindow, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace zendrell::test
