/*
 * Runs the load and save commands through fake file dialogs on a temporary folder and checks the
 * files, the model and the message boxes afterwards. A command sets up its dialog, takes the next
 * queued answer, or a cancel if none is queued, and then reads or writes. Save All writes the
 * program file, the settings file and the code file in that order and stops at the first failure.
 * The settings file names the program file, which names the code file, and a later start follows
 * that chain. programSaved decides whether closing asks to save, so the tests check it after
 * successes, failures and cancels alike.
 */
#include "session/session.h"

#include "files/ini_document.h"
#include "support/fake_file_dialogs.h"
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

using Kind = FileDialogs::Kind;

// An unreadable file gives a marker text instead of empty bytes, so a missing file cannot pass for
// an empty one.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is flushed and closed when f goes out of scope, so the bytes are on disk before the
// command under test reads them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class FileCommandsTest : public ::testing::Test {
protected:
    FileCommandsTest()
    {
        files.setFileDialogs(&fileDialogs);
        files.setPlaces({at("zendrell.ini"), folder});
        // Tests compare the whole list of box texts, so each has to start with none.
        rig.dialogs.boxes.clear();
    }

    QString at(const QString& name) const { return QDir(folder).filePath(name); }
    QStringList boxTexts() const { return rig.dialogs.texts(); }
    // The program file's value of a key.
    QString keyOf(const QString& path, const QString& section, const QString& key)
    {
        // The default differs from any value expected here, which keeps a missing key apart from
        // an empty one.
        return IniDocument::parse(QString::fromUtf8(bytesOf(path))).readText(section, key, QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    // Made absolute because paths are compared as exact strings, in the dialog settings and inside
    // the written files. It is initialised from dir, so it must be declared after it.
    QString folder = QDir(dir.path()).absolutePath();
    Rig rig;
    SetupModel& s = rig.setup;
    FileCommands& files = rig.session.files();
    FakeFileDialogs fileDialogs;
};

TEST_F(FileCommandsTest, EachCommandSetsUpItsDialog)
{
    // The filter index counts from 1: in both lists 1 is the program file and 2 the code file,
    // while 3 is the sound when opening and the log when saving.
    const QString openFilter = QStringLiteral(
        "Controller Program Files (*.prg)|*.prg|Program Code Files (*.cde)|*.cde|Sound  (*.wav)|*.wav");
    const QString saveFilter =
        QStringLiteral("Controller Program File (*.prg)|*.prg|Program Code File (*.cde)|*.cde|Log File (*.log)|*.log");
    s.code.set(QStringLiteral("out 1"));
    s.programPath = QStringLiteral("/x/plant.north.prg");
    // Works the file label out from programPath, dropping the folder and the last extension only:
    // plant.north.prg gives plant.north.
    s.programEdited();
    ASSERT_EQ(s.fileLabel.text(), QStringLiteral("plant.north"));
    writeFile(at("a.cde"), "out 2");

    struct Case {
        std::function<void()> command;
        std::optional<QString> answer;
        Kind kind;
        const char* title;
        int filter;
        const char* extension;
        QString proposed;
    };
    // The rows run in this order on one fixture and depend on it. Load Code chooses a.cde, and
    // from then on Browse proposes that path, Save Code a.cde and Save All a.prg, so moving a row
    // changes the expected names.
    const Case cases[] = {
        {[&] { files.loadAll(); }, std::nullopt, Kind::Open, "Load Controller Program", 1, "prg", QString()},
        {[&] { files.browseSound(); }, std::nullopt, Kind::Open, "Select Controller Sound", 3, "wav", QString()},
        {[&] { files.loadCode(); }, at("a.cde"), Kind::Open, "Load Program Code File", 2, "cde", QString()},
        // Browse keeps the name the open dialog last held: the chosen path.
        {[&] { files.browseSound(); }, std::nullopt, Kind::Open, "Select Controller Sound", 3, "wav", at("a.cde")},
        {[&] { files.saveCode(); }, std::nullopt, Kind::Save, "Save Program Code File As...", 2, "cde",
         QStringLiteral("a.cde")},
        {[&] { files.saveEventLog(); }, std::nullopt, Kind::Save, "Save Event Log As..", 3, "log",
         QStringLiteral("*.log")},
        {[&] { files.saveAll(); }, std::nullopt, Kind::Save, "Save Controller Program As...", 1, "prg",
         QStringLiteral("a.prg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fileDialogs.answers = {c.answer};
        // Counting before the call proves that the command opened exactly one dialog, and that
        // back() is this command's and not an earlier one's.
        const std::size_t before = fileDialogs.shown.size();
        c.command();
        ASSERT_EQ(fileDialogs.shown.size(), before + 1);
        const auto& shown = fileDialogs.shown.back();
        EXPECT_EQ(shown.kind, c.kind);
        EXPECT_EQ(shown.settings.title, QString::fromLatin1(c.title));
        EXPECT_EQ(shown.settings.filter, c.kind == Kind::Open ? openFilter : saveFilter);
        EXPECT_EQ(shown.settings.filterIndex, c.filter);
        EXPECT_EQ(shown.settings.defaultExtension, QString::fromLatin1(c.extension));
        EXPECT_EQ(shown.settings.folder, folder);
        EXPECT_EQ(shown.settings.fileName, c.proposed);
    }
    // Each dialog keeps what the last command set.
    EXPECT_EQ(files.saveDialog().title, QStringLiteral("Save Controller Program As..."));
    EXPECT_EQ(files.openDialog().fileName, at("a.cde"));
}

TEST_F(FileCommandsTest, SaveAllProposesTheFileLabelsNameWithItsExtensionReplaced)
{
    struct Case {
        const char* label;
        const char* proposed;
    };
    for (const Case& c : {Case{"plant.north", "plant.prg"}, Case{"plant", "plant.prg"}, Case{"", ".prg"}}) {
        s.fileLabel.set(QString::fromLatin1(c.label));
        files.saveAll();
        EXPECT_EQ(fileDialogs.shown.back().settings.fileName, QString::fromLatin1(c.proposed)) << c.label;
    }
}

TEST_F(FileCommandsTest, SaveAllWritesTheProgramTheSettingsAndTheCode)
{
    // The single line feed is deliberate: the code file must come out with a carriage return and
    // line feed between lines, and with no line end added after the last.
    s.code.set(QStringLiteral("input 1 out 2\nout 3"));
    s.fileLabel.set(QStringLiteral("old"));
    s.outputByte = 6;
    s.programSaved = false;
    fileDialogs.answers = {at("plant.prg")};
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Saved);

    EXPECT_TRUE(s.programSaved);
    EXPECT_EQ(s.programPath, at("plant.prg"));
    EXPECT_EQ(s.codePath, at("plant.cde"));
    EXPECT_EQ(keyOf(at("plant.prg"), "Zendrell", "Program"), at("plant.cde"));
    EXPECT_EQ(keyOf(at("plant.prg"), "Zendrell", "Outputs"), QStringLiteral("6"));
    // Compared byte for byte: the settings file holds this one key and nothing else.
    EXPECT_EQ(bytesOf(at("zendrell.ini")), ("[Zendrell]\r\nProgram=" + at("plant.prg") + "\r\n").toUtf8());
    EXPECT_EQ(bytesOf(at("plant.cde")), QByteArray("input 1 out 2\r\nout 3"));
    EXPECT_EQ(s.fileLabel.text(), QStringLiteral("old")); // saving does not rename
    EXPECT_TRUE(boxTexts().isEmpty());

    // Cancelled with a program path set: the same files again, under the
    // same names.
    s.code.set(QStringLiteral("out 4"));
    // No answer is queued, so the dialog is cancelled, but programPath is set and the save goes
    // ahead on it, overwriting plant.cde.
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(at("plant.cde")), QByteArray("out 4"));
    EXPECT_TRUE(s.programSaved);
}

TEST_F(FileCommandsTest, ACancelledSaveAllWithNoProgramPathSavesNothing)
{
    s.code.set(QStringLiteral("out 1"));
    s.programSaved = false;
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Cancelled);
    EXPECT_FALSE(s.programSaved);
    EXPECT_EQ(s.codePath, QString());
    // Hidden entries are listed too, so a leftover temporary file would also fail the test.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Load Code leaves programPath naming the .cde file. Save All has to change the extension to .prg,
// or the program file would be written over the code file.
TEST_F(FileCommandsTest, SaveAllAfterLoadCodeWritesTheProgramFileBesideTheCodeFile)
{
    writeFile(at("pump.cde"), "out 5\r\n");
    fileDialogs.answers = {at("pump.cde")};
    files.loadCode();
    ASSERT_EQ(s.programPath, at("pump.cde"));
    s.messages[1].set(QStringLiteral("pump on"));
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Saved); // dialog cancelled
    // The settings file names a program file, which names the code file.
    EXPECT_EQ(s.programPath, at("pump.prg"));
    EXPECT_EQ(s.codePath, at("pump.cde"));
    EXPECT_EQ(keyOf(at("zendrell.ini"), "Zendrell", "Program"), at("pump.prg"));
    EXPECT_EQ(keyOf(at("pump.prg"), "Zendrell", "Program"), at("pump.cde"));
    EXPECT_EQ(keyOf(at("pump.prg"), "Zendrell", "Event1"), QStringLiteral("pump on"));
    // The code file keeps its own text, which shows that the program file went to a different
    // name.
    EXPECT_EQ(bytesOf(at("pump.cde")), QByteArray("out 5\r\n"));

    // The next start reads it back whole.
    Rig next;
    // A second Rig shares only the files with the first, so what it shows after startUp came from
    // zendrell.ini, through pump.prg, to pump.cde.
    next.session.files().setPlaces({at("zendrell.ini"), folder});
    EXPECT_TRUE(next.session.startUp());
    EXPECT_EQ(next.setup.code.text(), QStringLiteral("out 5\r\n"));
    EXPECT_EQ(next.setup.messages[1].text(), QStringLiteral("pump on"));
}

TEST_F(FileCommandsTest, SaveAllStoresWhatTheFieldsShow)
{
    // Typed, and not yet taken by the Controller page or by Browse.
    s.code.set(QStringLiteral("out 1"));
    s.inputLabels[2].set(QStringLiteral("door"));
    // Input and output labels share one run of keys: input label 2 is stored as Label2, while
    // output label 3 is stored as Label8, five past its index.
    s.outputLabels[3].set(QStringLiteral("lamp"));
    // Only the field is set. The save has to copy it into soundPath, or the file would keep the
    // path taken earlier.
    s.soundFile.set(at("bell.wav"));
    fileDialogs.answers = {at("p.prg")};
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Saved);
    EXPECT_EQ(keyOf(at("p.prg"), "Zendrell", "Label2"), QStringLiteral("door"));
    EXPECT_EQ(keyOf(at("p.prg"), "Zendrell", "Label8"), QStringLiteral("lamp"));
    EXPECT_EQ(keyOf(at("p.prg"), "Zendrell", "Sound"), at("bell.wav"));
    EXPECT_EQ(s.soundPath, at("bell.wav"));
    EXPECT_TRUE(s.programSaved);
}

// Each part makes one step fail and checks that the steps before it left their files and the later
// ones did not run.
TEST_F(FileCommandsTest, SaveAllStopsAtTheStepThatFails)
{
    s.code.set(QStringLiteral("out 1"));
    // The parent folders do not exist, so opening the file for writing fails.
    const QString unwritable = folder + QStringLiteral("/no/such/p.prg");

    // The program file: nothing else is written, the program stays unsaved.
    s.programSaved = false;
    fileDialogs.answers = {unwritable};
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Failed);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Unable to write to %1.").arg(unwritable)});
    EXPECT_EQ(rig.dialogs.boxes.back().title, QStringLiteral("Zendrell"));
    EXPECT_FALSE(s.programSaved);
    EXPECT_FALSE(QFile::exists(at("zendrell.ini")));

    // The settings file: the program file is saved, the code file is not.
    rig.dialogs.boxes.clear();
    // A directory with the settings file's name blocks that write alone; p.prg beside it can still
    // be written.
    ASSERT_TRUE(QDir().mkpath(at("zendrell.ini")));
    fileDialogs.answers = {at("p.prg")};
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Failed);
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Unable to write to %1.").arg(at("zendrell.ini"))});
    EXPECT_TRUE(QFile::exists(at("p.prg")));
    EXPECT_FALSE(QFile::exists(at("p.cde")));
    EXPECT_FALSE(s.programSaved); // half saved is not saved: closing asks

    // The code file.
    rig.dialogs.boxes.clear();
    // The directory is removed so that the settings step works again, and q.cde is blocked in the
    // same way to reach the last step.
    ASSERT_TRUE(QDir().rmdir(at("zendrell.ini")));
    ASSERT_TRUE(QDir().mkpath(at("q.cde")));
    s.programSaved = false;
    fileDialogs.answers = {at("q.prg")};
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Failed);
    ASSERT_EQ(boxTexts().size(), 1);
    // Only the start is compared, because the rest of the message gives the reason for the
    // failure.
    EXPECT_TRUE(boxTexts()[0].startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(at("q.cde"))));
    EXPECT_FALSE(s.programSaved);

    // A saved program whose next save fails is no longer saved.
    rig.dialogs.boxes.clear();
    // Set by hand, so the false afterwards shows that a failed save clears the flag and does not
    // merely leave it alone.
    s.programSaved = true;
    EXPECT_EQ(files.saveAll(), FileCommands::SaveOutcome::Failed); // cancelled: q.prg again
    EXPECT_FALSE(s.programSaved);
}

TEST_F(FileCommandsTest, LoadAllReadsTheProgramAndAppliesItsPortWithoutDrivingTheOutputs)
{
    writeFile(at("plant.cde"), "input 1 out 1");
    writeFile(at("plant.prg"),
              ("[Zendrell]\r\nPort=LPT1\r\nDebug=1\r\nOutputs=5\r\nInputs=0\r\nProgram=" + at("plant.cde") + "\r\n")
                  .toUtf8());
    // Gives the log a line, so that its being empty after the load means something.
    rig.controller.writeStamped(QStringLiteral("Started"), EventLog::DefaultLimit);
    // The count before the load: applying the port and taking Outputs=5 must not add a single
    // write.
    const long writes = rig.port.writes;
    fileDialogs.answers = {at("plant.prg")};
    files.loadAll();

    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(s.programPath, at("plant.prg"));
    EXPECT_EQ(s.code.text(), QStringLiteral("input 1 out 1"));
    // LPT1 stands for address 888, which is 378 in hexadecimal.
    EXPECT_EQ(rig.controller.state().portAddress, 888);
    EXPECT_EQ(rig.controller.checkedLpt(), 1);
    EXPECT_TRUE(rig.session.portMenu().outputsDisabledNoticeShown());
    EXPECT_FALSE(s.inputsActiveHigh);
    EXPECT_EQ(rig.session.tester().inputSenseText(), QStringLiteral("Inputs are Active Low"));
    EXPECT_EQ(rig.session.tester().outputsCaption(), QStringLiteral("LPT1: Outputs"));
    EXPECT_EQ(rig.session.tester().inputsCaption(), QStringLiteral("LPT1: Inputs"));
    // The stored byte reaches the model only; the lamps stay at 0 because nothing was put on the
    // port.
    EXPECT_EQ(s.outputByte, 5);
    EXPECT_EQ(rig.controller.outputLamps(), 0);
    EXPECT_EQ(rig.port.writes, writes);
    // Loaded or not, the log is blanked and the program counts as changed.
    EXPECT_TRUE(rig.logLines().isEmpty());
    EXPECT_FALSE(s.programSaved);
}

TEST_F(FileCommandsTest, LoadAllCancelledOrOfANameWithNoFile)
{
    for (const std::optional<QString>& answer : {std::optional<QString>(), std::optional<QString>(at("none.prg"))}) {
        s.programPath = QStringLiteral("/before.prg");
        s.programSaved = true;
        s.messages[1].set(QStringLiteral("kept"));
        // Set again after the message is changed, so the false checked below can only come from
        // loadAll.
        s.programSaved = true;
        rig.controller.writeStamped(QStringLiteral("Started"), EventLog::DefaultLimit);
        fileDialogs.answers = {answer};
        files.loadAll();
        // A cancel keeps the old path, while a chosen name is taken even though no file exists
        // there. Either way the fields keep their values.
        EXPECT_EQ(s.programPath, answer.value_or(QStringLiteral("/before.prg")));
        EXPECT_EQ(s.messages[1].text(), QStringLiteral("kept"));
        EXPECT_TRUE(rig.logLines().isEmpty());
        EXPECT_FALSE(s.programSaved);
    }
}

TEST_F(FileCommandsTest, LoadAllStopsWhereTheReadingStops)
{
    struct Case {
        QByteArray text;
        QString box;
    };
    // /dev/zero can be opened but never reaches an end, so it has to be refused for not being a
    // regular file. The other two rows fail on a value that should be a number.
    const Case cases[] = {
        {"[Zendrell]\r\nProgram=/dev/zero\r\n", QStringLiteral("Cannot open file \"/dev/zero\". Not a regular file.")},
        {"[Zendrell]\r\nOUTLabel=sky\r\n", QStringLiteral("'sky' is not a valid integer value.")},
        {"[Zendrell]\r\nPort=COM1\r\n", QStringLiteral("'COM1' is not a valid integer value.")},
    };
    for (const Case& c : cases) {
        // A new Rig for each row, so the port address is still its starting value of 632 and no
        // row sees what an earlier one loaded.
        Rig fresh;
        fresh.session.files().setFileDialogs(&fileDialogs);
        writeFile(at("p.prg"), c.text);
        fresh.controller.writeStamped(QStringLiteral("Started"), EventLog::DefaultLimit);
        fresh.setup.programSaved = true;
        const long writes = fresh.port.writes;
        fileDialogs.answers = {at("p.prg")};
        fresh.session.files().loadAll();
        EXPECT_EQ(fresh.dialogs.texts(), QStringList{c.box});
        // The line is still there because the log is blanked after the reading, and a reading that
        // stops never gets that far.
        EXPECT_EQ(fresh.logTexts(), QStringList{QStringLiteral("Started")}); // not blanked
        EXPECT_EQ(fresh.port.writes, writes);
        EXPECT_EQ(fresh.controller.state().portAddress, 632);
    }
}

TEST_F(FileCommandsTest, LoadAllOfAProgramWhoseCodeFileIsMissingLoadsNothingAndNamesIt)
{
    writeFile(at("old.cde"), "out 1");
    // The code file is named without a folder and is found in the folder of this test; the message
    // for new.cde below shows the full path.
    writeFile(at("old.prg"), "[Zendrell]\r\nLabel1=Old\r\nProgram=old.cde\r\n");
    fileDialogs.answers = {at("old.prg")};
    files.loadAll();
    ASSERT_TRUE(boxTexts().isEmpty());
    // Set to true because a load that goes through clears it; staying true shows that the failed
    // load changed nothing.
    s.programSaved = true;

    // Label1 and Port stand before Program in the file, yet neither may be applied: the code file
    // has to be known to open before any value is taken over.
    writeFile(at("new.prg"), "[Zendrell]\r\nLabel1=New\r\nPort=LPT1\r\nProgram=new.cde\r\n");
    fileDialogs.answers = {at("new.prg")};
    files.loadAll();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(at("new.cde"))});
    EXPECT_EQ(s.code.text(), QStringLiteral("out 1"));
    EXPECT_EQ(s.fileLabel.text(), QStringLiteral("old"));
    EXPECT_EQ(s.inputCaptions[1], QStringLiteral("Old"));
    EXPECT_EQ(s.portName, QStringLiteral("LPT2"));
    // The program shown keeps its own path: a Save All cannot write it over new.prg.
    EXPECT_EQ(s.programPath, at("old.prg"));
    EXPECT_TRUE(s.programSaved);
}

TEST_F(FileCommandsTest, LoadCodeTakesTheTextAndNamesTheProgramAfterIt)
{
    // A lone carriage return and a lone line feed both end a line here, and both become the pair
    // in the loaded text.
    writeFile(at("pump.cde"), "out 1\rout 2\nout 3");
    s.codePath = QStringLiteral("/keep.cde");
    s.programSaved = true;
    fileDialogs.answers = {at("pump.cde")};
    files.loadCode();
    EXPECT_EQ(s.code.text(), QStringLiteral("out 1\r\nout 2\r\nout 3"));
    EXPECT_EQ(s.programPath, at("pump.cde"));
    EXPECT_EQ(s.fileLabel.text(), QStringLiteral("pump"));
    // Load Code changes programPath, not codePath, so the path of the earlier code file stays.
    EXPECT_EQ(s.codePath, QStringLiteral("/keep.cde"));
    EXPECT_FALSE(s.programSaved);

    // A name with no file behind it: the path is taken, the code kept.
    s.programSaved = true;
    fileDialogs.answers = {at("none.cde")};
    // A failed read leaves programSaved as it was, whereas the cancel below clears it.
    files.loadCode();
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(at("none.cde"))});
    EXPECT_EQ(s.programPath, at("none.cde"));
    EXPECT_EQ(s.code.text(), QStringLiteral("out 1\r\nout 2\r\nout 3"));
    EXPECT_TRUE(s.programSaved);

    // Cancelled: the program counts as changed.
    files.loadCode();
    EXPECT_FALSE(s.programSaved);
}

// Save Code marks the program as saved although only the code file is written; the program file is
// not created and its settings are not stored.
TEST_F(FileCommandsTest, SaveCodeWritesTheCodeAlone)
{
    s.code.set(QStringLiteral("out 1\nout 2"));
    s.programPath = at("plant.prg");
    s.codePath = at("plant.cde");
    s.programSaved = false;
    fileDialogs.answers = {at("other.cde")};
    files.saveCode();
    EXPECT_EQ(bytesOf(at("other.cde")), QByteArray("out 1\r\nout 2"));
    EXPECT_EQ(s.codePath, at("other.cde"));
    EXPECT_TRUE(s.programSaved);
    EXPECT_FALSE(QFile::exists(at("plant.prg")));

    // A cancel writes nothing but still clears the flag that the save before it had set.
    files.saveCode(); // cancelled
    EXPECT_FALSE(s.programSaved);

    ASSERT_TRUE(QDir().mkpath(at("dir.cde")));
    fileDialogs.answers = {at("dir.cde")};
    files.saveCode();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(at("dir.cde"))));
    // The path is taken before the write is tried, so it names the file that could not be created.
    EXPECT_EQ(s.codePath, at("dir.cde"));
    EXPECT_FALSE(s.programSaved);
}

TEST_F(FileCommandsTest, SaveEventLogWritesAllItsLines)
{
    rig.controller.writeStamped(QStringLiteral("Started"), EventLog::DefaultLimit);
    const QString first = rig.controller.log().line(0);
    s.programSaved = false;
    fileDialogs.answers = {at("run.log")};
    files.saveEventLog();
    // Every line of the log is written, the empty ones too, with a line end between lines and none
    // after the last. One used line is therefore followed by LineCount - 1 line ends.
    const QByteArray expected = first.toUtf8() + QByteArray("\r\n").repeated(EventLog::LineCount - 1);
    EXPECT_EQ(bytesOf(at("run.log")), expected);
    // Saving the log says nothing about the program, so the flag stays false.
    EXPECT_FALSE(s.programSaved);
}

TEST_F(FileCommandsTest, BrowseSetsTheSoundFileAndTestPlayPlaysIt)
{
    s.programSaved = true;
    // No such file is needed: Browse only stores the path, and the fake sound player only records
    // what it was asked to play.
    fileDialogs.answers = {QStringLiteral("/s/bell.wav")};
    files.browseSound();
    EXPECT_EQ(s.soundFile.text(), QStringLiteral("/s/bell.wav"));
    EXPECT_EQ(s.soundPath, QStringLiteral("/s/bell.wav"));
    EXPECT_FALSE(s.programSaved);

    s.soundFile.set(QStringLiteral("/s/horn.wav")); // typed
    // Test Play uses soundPath and not the text in the field, so the first call still plays
    // bell.wav. The cancelled Browse copies the typed text into soundPath, and the second call
    // plays horn.wav.
    files.testPlay();
    files.browseSound(); // cancelled: the typed path counts from now on
    files.testPlay();
    EXPECT_EQ(rig.sound.played, (QStringList{QStringLiteral("/s/bell.wav"), QStringLiteral("/s/horn.wav")}));
    EXPECT_TRUE(rig.logLines().isEmpty());
}

} // namespace
} // namespace zendrell::test
