/*
 * Exercises program files at two levels. writeProgramKeys() and readProgramKeys() move values
 * between an IniDocument and the SetupModel, while loadProgramFile() and saveProgramFile() add the
 * disk, the code file named by "Program" and the saved mark. Putting values into the fields runs
 * the fields' own rules, which may correct a value, change other fields or mark the program as
 * changed. So the order of steps in a load matters: the code file is opened before any field is
 * touched, and the program counts as saved only at the end.
 */
#include "files/program_file.h"

#include "base/conversion_error.h"
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "labels/colour_text.h"

#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

// The tests count channels in int, as that is what arg() and the calendar calls are given, while
// the arrays are indexed by size_t. Numbering starts at 1, so n is used without an offset.
std::size_t at(int n)
{
    return static_cast<std::size_t>(n);
}

// A file that cannot be opened gives a marker text, so it cannot pass for an empty file.
QString textOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

// Replaces what the file held before. The function returns void because ASSERT_TRUE needs that,
// and a failed open ends this function but not its caller. The bytes are on disk once f goes out
// of scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The rig's calendar starts at 01/06/2026 12:00.
class ProgramFileTest : public ::testing::Test {
protected:
    Rig rig;
    // A reference into the rig, so rig must stay declared before it.
    SetupModel& s = rig.setup;
    QTemporaryDir dir;

    // Puts just the keys into the model: no file is opened, no code is loaded and no label is
    // painted.
    void read(const QString& text) { readProgramKeys(IniDocument::parse(text), s, rig.clock); }
    // Writes a program file with the given text into the folder and loads it.
    std::optional<QString> load(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        writeFile(path, text);
        // Set before the load, so that whatever runs during it finds the new path and not that of
        // the program before.
        s.programPath = path;
        // Painting is handed in as a callback and runs within the load. An exception thrown while
        // painting therefore leaves loadProgramFile() before its last steps.
        return loadProgramFile(path, s, rig.clock, [this] { rig.session.window().paintLabelColours(); });
    }
};

TEST_F(ProgramFileTest, WritesTheSeventyFiveKeysInTheirOrder)
{
    // In each numbered group one entry at most gets a value of its own, at a different number from
    // group to group. A shifted index would put it on the wrong line of the expected text.
    s.portName = QStringLiteral("LPT1");
    s.outputsDisabled = true;
    s.outputByte = 5;
    s.inputsActiveHigh = false;
    s.inputCaptions[1] = QStringLiteral("Start");
    // Labels are numbered through: inputs 1 to 5 are Label1 to Label5, and output n is Label(5 +
    // n), so output 8 becomes Label13.
    s.outputCaptions[8] = QStringLiteral("Lamp");
    s.inputLabelColour = QStringLiteral("clRed");
    s.timerPresets[2].set(QStringLiteral("250"));
    s.flash.set(QStringLiteral("500"));
    s.counterPresets[4].set(QStringLiteral("12"));
    s.messages[3].set(QStringLiteral("Door open"));
    s.codePath = QStringLiteral("/home/u/plant.cde");
    s.soundPath = QStringLiteral("/home/u/bell.wav");
    s.calendar.dateOn[2].set(QStringLiteral("02/06/2026    08:30"));
    s.calendar.dayStart[3].set(QStringLiteral("07:15"));
    // The minutes are set through the calendar, while the other values go straight into their
    // fields.
    rig.session.calendar().setMinutes(3, 45);
    s.calendar.dateOff[8].set(QStringLiteral("03/06/2026    09:00"));
    s.calendar.latch[5].set(true);

    IniDocument doc;
    writeProgramKeys(doc, s);
    QString expected = QStringLiteral(
        "[Zendrell]\r\nPort=LPT1\r\nDebug=1\r\nOutputs=5\r\nInputs=0\r\n"
        "Label1=Start\r\nLabel2=\r\nLabel3=\r\nLabel4=\r\nLabel5=\r\n"
        "Label6=\r\nLabel7=\r\nLabel8=\r\nLabel9=\r\nLabel10=\r\nLabel11=\r\nLabel12=\r\nLabel13=Lamp\r\n"
        "INLabel=clRed\r\nOUTLabel=$0080FFFF\r\n"
        "Timer1=1000\r\nTimer2=250\r\nTimer3=1000\r\nTimer4=1000\r\nFlash=500\r\n"
        "Counter1=0\r\nCounter2=0\r\nCounter3=0\r\nCounter4=12\r\n"
        "Event1=\r\nEvent2=\r\nEvent3=Door open\r\nEvent4=\r\nEvent5=\r\n"
        "Program=/home/u/plant.cde\r\nSound=/home/u/bell.wav\r\n"
        "\r\n[Dates]\r\n");
    // Dates that were not set above hold the minute at which the rig's clock starts.
    const QString now = QStringLiteral("01/06/2026    12:00");
    for (int n = 1; n <= 8; ++n)
        expected += QStringLiteral("Date%1=%2\r\n").arg(n).arg(n == 2 ? QStringLiteral("02/06/2026    08:30") : now);
    expected += QStringLiteral("\r\n[Daily]\r\n");
    for (int n = 1; n <= 8; ++n)
        expected += QStringLiteral("Time%1=%2\r\n").arg(n).arg(n == 3 ? QStringLiteral("07:15") : QStringLiteral("12:00"));
    expected += QStringLiteral("\r\n[OnFor]\r\n");
    for (int n = 1; n <= 8; ++n)
        expected += QStringLiteral("Time%1=%2\r\n").arg(n).arg(n == 3 ? 45 : 1);
    // The off dates have no section of their own. They follow the eight minute values within
    // "[OnFor]", and their names end in "Off".
    for (int n = 1; n <= 8; ++n)
        expected += QStringLiteral("Date%1Off=%2\r\n").arg(n).arg(n == 8 ? QStringLiteral("03/06/2026    09:00") : now);
    expected += QStringLiteral("\r\n[Extended]\r\n");
    for (int n = 1; n <= 8; ++n)
        expected += QStringLiteral("Date%1=%2\r\n").arg(n).arg(n == 5 ? 1 : 0);
    EXPECT_EQ(doc.toString(), expected);
    // No value here contains "=", so counting the signs counts the keys: 35 in the first section,
    // then 8, 8, 16 and 8.
    EXPECT_EQ(doc.toString().count(QStringLiteral("=")), 75);

    // Saving again over it keeps the order and adds no lines.
    s.outputByte = 7;
    // The same document is used again, so each key is now found and updated in its place.
    writeProgramKeys(doc, s);
    expected.replace(QStringLiteral("Outputs=5"), QStringLiteral("Outputs=7"));
    EXPECT_EQ(doc.toString(), expected);
}

TEST_F(ProgramFileTest, ReadsBackEverythingItWrote)
{
    // Two separate rigs, so a value can reach the fixture's model through the document alone. The
    // values differ from the defaults, as a key that was not read would otherwise go unnoticed.
    Rig other;
    SetupModel& o = other.setup;
    o.portName = QStringLiteral("$D010");
    o.outputsDisabled = true;
    o.outputByte = 200;
    o.inputsActiveHigh = false;
    for (int n = 1; n <= 5; ++n) {
        o.inputCaptions[at(n)] = QStringLiteral("in %1").arg(n);
        o.messages[at(n)].set(QStringLiteral("message %1").arg(n));
    }
    for (int n = 1; n <= 8; ++n)
        o.outputCaptions[at(n)] = QStringLiteral("out %1").arg(n);
    o.inputLabelColour = QStringLiteral("clLime");
    o.outputLabelColour = QStringLiteral("$00112233");
    for (int k = 1; k <= 4; ++k) {
        o.timerPresets[at(k)].set(QString::number(100 * k));
        o.counterPresets[at(k)].set(QString::number(k));
    }
    o.flash.set(QStringLiteral("300"));
    o.codePath = QStringLiteral("/p/x.cde");
    o.soundPath = QStringLiteral("/p/x.wav");
    for (int n = 1; n <= 8; ++n) {
        // For n = 8 this gives 18/07/2026 10:18. These moments must lie after the rig's start,
        // since a past one would be replaced by the current minute and would not compare equal.
        o.calendar.dateOn[at(n)].set(QStringLiteral("%1/07/2026    10:%2").arg(n + 10).arg(n + 10));
        o.calendar.dateOff[at(n)].set(QStringLiteral("%1/08/2026    11:%2").arg(n + 10).arg(n + 20));
        // Even events are latched and odd ones are not, so both states make the trip.
        o.calendar.latch[at(n)].set(n % 2 == 0);
        o.calendar.dayStart[at(n)].set(QStringLiteral("0%1:3%1").arg(n));
        // The windows must end before midnight, or the minutes would be cut back. The last one
        // starts at 08:38 and runs for 80 minutes, until 09:58.
        other.session.calendar().setMinutes(n, 10 * n);
    }
    IniDocument doc;
    writeProgramKeys(doc, o);

    // Passes the document on as it is, without going through its text. The trip through a file is
    // covered by the load and save tests.
    readProgramKeys(doc, s, rig.clock);
    EXPECT_EQ(s.portName, o.portName);
    EXPECT_EQ(s.outputsDisabled, true);
    EXPECT_EQ(s.outputByte, 200);
    EXPECT_EQ(s.inputsActiveHigh, false);
    EXPECT_EQ(s.inputCaptions, o.inputCaptions);
    EXPECT_EQ(s.outputCaptions, o.outputCaptions);
    EXPECT_EQ(s.inputLabelColour, o.inputLabelColour);
    EXPECT_EQ(s.outputLabelColour, o.outputLabelColour);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(s.messages[at(k)].text(), o.messages[at(k)].text()) << k;
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.timerPresets[at(k)].text(), o.timerPresets[at(k)].text()) << k;
        EXPECT_EQ(s.counterPresets[at(k)].text(), o.counterPresets[at(k)].text()) << k;
    }
    EXPECT_EQ(s.flash.text(), QStringLiteral("300"));
    EXPECT_EQ(s.codePath, o.codePath);
    EXPECT_EQ(s.soundPath, o.soundPath);
    for (int n = 1; n <= 8; ++n) {
        const auto& c = s.calendar;
        EXPECT_EQ(c.dateOn[at(n)].text(), o.calendar.dateOn[at(n)].text()) << n;
        EXPECT_EQ(c.dateOff[at(n)].text(), o.calendar.dateOff[at(n)].text()) << n;
        EXPECT_EQ(c.latch[at(n)].checked(), n % 2 == 0) << n;
        EXPECT_EQ(c.dayStart[at(n)].text(), o.calendar.dayStart[at(n)].text()) << n;
        EXPECT_EQ(c.dayMinutes[at(n)].text(), QString::number(10 * n)) << n;
    }
}

TEST_F(ProgramFileTest, ValuesReadAsTheFormsSay)
{
    // One line of a program file and what the model must then hold. Outputs keeps the low byte of
    // the integer: 300 - 256 = 44, and -1 is 255. "yes" is not an integer, so Debug falls back to
    // false and Inputs to true. An empty Port is a value and does not become LPT2.
    struct Case {
        const char* line;
        std::function<void(const SetupModel&)> check;
    };
    const Case cases[] = {
        {"Outputs=300", [](const SetupModel& m) { EXPECT_EQ(m.outputByte, 44); }},
        {"Outputs=-1", [](const SetupModel& m) { EXPECT_EQ(m.outputByte, 255); }},
        {"Outputs=$1F", [](const SetupModel& m) { EXPECT_EQ(m.outputByte, 31); }},
        {"Outputs=0x1F", [](const SetupModel& m) { EXPECT_EQ(m.outputByte, 31); }},
        {"Outputs=abc", [](const SetupModel& m) { EXPECT_EQ(m.outputByte, 0); }},
        {"Debug=yes", [](const SetupModel& m) { EXPECT_FALSE(m.outputsDisabled); }},
        {"Inputs=yes", [](const SetupModel& m) { EXPECT_TRUE(m.inputsActiveHigh); }},
        {"Inputs=0", [](const SetupModel& m) { EXPECT_FALSE(m.inputsActiveHigh); }},
        {"Inputs=-1", [](const SetupModel& m) { EXPECT_TRUE(m.inputsActiveHigh); }},
        {"Event2=  Pump on  ", [](const SetupModel& m) { EXPECT_EQ(m.messages[2].text(), QStringLiteral("Pump on")); }},
        {"Event2=\"quoted\"", [](const SetupModel& m) { EXPECT_EQ(m.messages[2].text(), QStringLiteral("quoted")); }},
        {"Port=888", [](const SetupModel& m) { EXPECT_EQ(m.portName, QStringLiteral("888")); }},
        {"Port=", [](const SetupModel& m) { EXPECT_EQ(m.portName, QString()); }},
    };
    for (const Case& c : cases) {
        // The checks do not print which line they belong to, so the trace adds it to a failure.
        SCOPED_TRACE(c.line);
        // A new rig for each line, so that no value from the line before is left over.
        Rig fresh;
        readProgramKeys(IniDocument::parse(QStringLiteral("[Zendrell]\r\n") + QString::fromUtf8(c.line)),
                        fresh.setup, fresh.clock);
        c.check(fresh.setup);
    }
}

TEST_F(ProgramFileTest, KeysAndSectionsInAnyLetterCase)
{
    // The same four lines in three spellings, here with plain LF ends. InLabel and INLabel must
    // name one key, as files with either spelling have to load.
    for (const char* text : {"[Zendrell]\nINLabel=clRed\nOUTLabel=clBlue\nEvent1=a",
                             "[zendrell]\nInLabel=clRed\nOutLabel=clBlue\nevent1=a",
                             "[ZENDRELL]\ninlabel=clRed\noutlabel=clBlue\nEVENT1=a"}) {
        Rig fresh;
        readProgramKeys(IniDocument::parse(QString::fromLatin1(text)), fresh.setup, fresh.clock);
        EXPECT_EQ(fresh.setup.inputLabelColour, QStringLiteral("clRed")) << text;
        EXPECT_EQ(fresh.setup.outputLabelColour, QStringLiteral("clBlue")) << text;
        EXPECT_EQ(fresh.setup.messages[1].text(), QStringLiteral("a")) << text;
    }
}

TEST_F(ProgramFileTest, MissingSectionsAndKeysGiveTheirDefaults)
{
    // Every field first holds something else, so that a default is seen.
    s.portName = QStringLiteral("LPT1");
    s.outputByte = 9;
    s.outputsDisabled = true;
    s.inputsActiveHigh = false;
    s.inputCaptions[2] = QStringLiteral("x");
    s.inputLabelColour = QStringLiteral("clRed");
    s.timerPresets[1].set(QStringLiteral("5"));
    s.counterPresets[1].set(QStringLiteral("5"));
    s.messages[1].set(QStringLiteral("m"));
    s.codePath = QStringLiteral("/c.cde");
    s.calendar.latch[1].set(true);
    // Moments far in the future would pass the date rule unchanged, so they disappear only if the
    // default really replaces them.
    for (int n = 1; n <= 8; ++n) {
        s.calendar.dateOn[at(n)].set(QStringLiteral("01/01/2030    00:00"));
        s.calendar.dateOff[at(n)].set(QStringLiteral("01/01/2030    00:00"));
        rig.session.calendar().setMinutes(n, 30);
    }
    // The clock moves after the fields were filled. A default of 12:05 then shows that the time is
    // taken when the keys are read and not when the rig was made.
    rig.clock.advance(5 * 60 * 1000); // 12:05

    // One key in one section. The other sections are missing altogether, and Time2 to Time8 are
    // missing from a section that exists.
    read(QStringLiteral("[Daily]\r\nTime1=06:00\r\n"));
    EXPECT_EQ(s.portName, QStringLiteral("LPT2"));
    EXPECT_EQ(s.outputByte, 0);
    EXPECT_FALSE(s.outputsDisabled);
    EXPECT_TRUE(s.inputsActiveHigh);
    EXPECT_EQ(s.inputCaptions[2], QString());
    EXPECT_EQ(s.inputLabelColour, QStringLiteral("$0080FFFF"));
    EXPECT_EQ(s.timerPresets[1].text(), QStringLiteral("1000"));
    EXPECT_EQ(s.counterPresets[1].text(), QStringLiteral("0"));
    EXPECT_EQ(s.messages[1].text(), QString());
    EXPECT_EQ(s.codePath, QString());
    EXPECT_FALSE(s.calendar.latch[1].checked());
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(s.calendar.dateOn[at(n)].text(), QStringLiteral("01/06/2026    12:05")) << n;
        EXPECT_EQ(s.calendar.dateOff[at(n)].text(), QStringLiteral("01/06/2026    12:05")) << n;
        // A missing minute value becomes 1, not 0 and not the 30 set before.
        EXPECT_EQ(s.calendar.dayMinutes[at(n)].text(), QStringLiteral("1")) << n;
        EXPECT_EQ(s.calendar.dayStart[at(n)].text(), n == 1 ? QStringLiteral("06:00") : QStringLiteral("12:05")) << n;
    }
}

TEST_F(ProgramFileTest, FieldRulesRunAsTheValuesArePut)
{
    // Starts as saved, so that the change made by the latch box can be seen at the end.
    s.programSaved = true;
    // Event 71 starts at 23:50 for 30 minutes, which would end at 00:20 on the next day. Ten
    // minutes are left before midnight, so the field must show 10.
    read(QStringLiteral("[Dates]\r\nDate1=01/01/2020    10:00\r\nDate2=garbage\r\nDate3=05/06/2026    09:00\r\n"
                        "[Daily]\r\nTime1=23:50\r\n[OnFor]\r\nTime1=30\r\nTime2=700\r\n[Extended]\r\nDate4=1\r\n"));
    const auto& c = s.calendar;
    // A past or unreadable moment becomes the current minute.
    EXPECT_EQ(c.dateOn[1].text(), QStringLiteral("01/06/2026    12:00"));
    EXPECT_EQ(c.dateOn[2].text(), QStringLiteral("01/06/2026    12:00"));
    EXPECT_EQ(c.dateOn[3].text(), QStringLiteral("05/06/2026    09:00"));
    // Event 71's window is cut back to end by midnight; the minutes box of
    // event 72 steps by ten from 700.
    EXPECT_EQ(c.dayMinutes[1].text(), QStringLiteral("10"));
    EXPECT_EQ(rig.session.calendar().minutesStep(2), 60);
    // The latch box acted as clicked: event 64 is selected, its off field
    // disabled, and the program counts as changed.
    EXPECT_TRUE(c.latch[4].checked());
    EXPECT_EQ(rig.session.calendar().dateSelection(), 4);
    EXPECT_FALSE(rig.session.calendar().offFieldEnabled(4));
    // Reading the keys does not set the saved mark; that is done by loadProgramFile() once the
    // fields have settled.
    EXPECT_FALSE(s.programSaved);
}

TEST_F(ProgramFileTest, ALoadedProgramCountsAsSavedThoughItsPastDateWasReplaced)
{
    writeFile(dir.filePath("plant.cde"), "input 1 out 2\r\nout 3");
    // Different code is in place first, so the check below proves that the load replaced it.
    s.code.set(QStringLiteral("old code"));
    const auto error = load(QStringLiteral("plant.north.prg"),
                            "[Zendrell]\r\nProgram=plant.cde\r\nSound=/s/bell.wav\r\nLabel1=Start\r\nLabel13=Lamp\r\n"
                            "[Dates]\r\nDate1=01/01/2020    10:00\r\n");
    // The load returns an error text or nothing, so a false result is a success.
    ASSERT_FALSE(error) << error->toStdString();
    EXPECT_EQ(s.calendar.dateOn[1].text(), QStringLiteral("01/06/2026    12:00"));
    // Replacing the past date changed a field and so marked the program as changed. The mark must
    // be set after that, or each program with an old date would ask to be saved right after
    // loading.
    EXPECT_TRUE(s.programSaved);
    // The code file named by "Program" (beside the program file); the sound
    // field and the label fields follow, and their changes name the program
    // in the file label after its program file.
    EXPECT_EQ(s.code.text(), QStringLiteral("input 1 out 2\r\nout 3"));
    // Only the last extension is dropped, so the dot inside "plant.north.prg" stays.
    EXPECT_EQ(s.fileLabel.text(), QStringLiteral("plant.north"));
    EXPECT_EQ(s.soundFile.text(), QStringLiteral("/s/bell.wav"));
    EXPECT_EQ(s.inputLabels[1].text(), QStringLiteral("Start"));
    EXPECT_EQ(s.outputLabels[8].text(), QStringLiteral("Lamp"));
    // The file has no INLabel key, so the label is painted in the default colour $0080FFFF.
    EXPECT_EQ(rig.session.window().labelColours().input(1), 0x0080FFFFu);
}

TEST_F(ProgramFileTest, TheFileLabelNamesTheCodeFileWhenNothingChangesAfterIt)
{
    writeFile(dir.filePath("pump.cde"), "out 1");
    ASSERT_FALSE(load(QStringLiteral("plant.prg"), "[Zendrell]\r\nProgram=pump.cde\r\n"));
    // Loading the code names the label after the code file. This program has no sound and no
    // captions, so no later field change puts "plant" there instead.
    EXPECT_EQ(s.fileLabel.text(), QStringLiteral("pump"));
}

// A program file and the files it names move together: a relative sound
// name is found beside the program file, whatever the working folder.
TEST_F(ProgramFileTest, ARelativeSoundFileIsTheOneBesideTheProgramFile)
{
    // The expected names are built from an absolute folder, as the stored path must not depend on
    // the working folder.
    const QString folder = QDir(dir.path()).absolutePath();
    const struct {
        QString inFile;
        QString path;
    } cases[] = {
        {QStringLiteral("bell.wav"), folder + QStringLiteral("/bell.wav")},
        {QStringLiteral("sounds/bell.wav"), folder + QStringLiteral("/sounds/bell.wav")},
        {QStringLiteral("/s/bell.wav"), QStringLiteral("/s/bell.wav")},
        {QString(), QString()},
    };
    // The cases run one after another on the same model. The empty name comes last and must clear
    // the path left by the case before it, without turning into the name of the folder.
    for (const auto& c : cases) {
        ASSERT_FALSE(load(QStringLiteral("p.prg"), "[Zendrell]\r\nSound=" + c.inFile.toUtf8() + "\r\n"));
        EXPECT_EQ(s.soundPath, c.path) << c.inFile.toStdString();
        EXPECT_EQ(s.soundFile.text(), c.path) << c.inFile.toStdString();
    }

    // Output 91 finds and plays it.
    writeFile(dir.filePath(QStringLiteral("bell.wav")), "RIFF");
    // Loaded again, because the last case above left no sound file set.
    ASSERT_FALSE(load(QStringLiteral("p.prg"), "[Zendrell]\r\nSound=bell.wav\r\n"));
    rig.run(QStringLiteral("out 91"), 50);
    // Comparing the whole list also shows that the sound was played exactly once.
    EXPECT_EQ(rig.sound.played, QStringList{folder + QStringLiteral("/bell.wav")});
    EXPECT_TRUE(rig.logTexts().contains(QStringLiteral("bell.wav"))) << rig.logTexts().join('|').toStdString();
}

TEST_F(ProgramFileTest, ACodeFileThatIsMissingOrCannotBeOpenedRefusesTheWholeProgram)
{
    // Nothing of the program file is taken: a set-up never goes with another
    // program's code.
    const struct {
        QByteArray name;
        QString error;
    } cases[] = {
        {"/no/such/file.cde", QStringLiteral("Cannot open file \"/no/such/file.cde\". No such file or directory")},
        {"gone.cde", QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(QDir(dir.path()).absoluteFilePath("gone.cde"))},
        {"/dev/zero", QStringLiteral("Cannot open file \"/dev/zero\". Not a regular file")},
    };
    for (const auto& c : cases) {
        // Each case starts from the same known state, marked as saved, so that any trace of a
        // refused load shows.
        s.code.set(QStringLiteral("out 1"));
        s.messages[1].set(QString());
        s.programSaved = true;
        // The file also carries a message and a sound. They would end up in the model if the keys
        // were put there before the code file was opened.
        const auto error = load(QStringLiteral("p.prg"), "[Zendrell]\r\nProgram=" + c.name + "\r\nEvent1=x\r\nSound=/s.wav\r\n");
        // Must hold before the error is dereferenced below.
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, c.error);
        EXPECT_EQ(s.code.text(), QStringLiteral("out 1"));
        EXPECT_EQ(s.messages[1].text(), QString());
        EXPECT_EQ(s.soundFile.text(), QString());
        // Nothing was changed, so the program that was there before still counts as saved.
        EXPECT_TRUE(s.programSaved);
    }
}

TEST_F(ProgramFileTest, AColourTextThatDoesNotReadStopsBeforeTheProgramCountsAsSaved)
{
    // The bad colour comes out of the load as an exception and not as its returned error text, so
    // the caller has to be ready for both.
    try {
        load(QStringLiteral("p.prg"), "[Zendrell]\r\nINLabel=clRed\r\nOUTLabel=purple-ish\r\nEvent1=x\r\n");
        // Reached only if the load returns normally.
        FAIL() << "no conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.report(), QStringLiteral("'purple-ish' is not a valid integer value."));
    }
    EXPECT_FALSE(s.programSaved);
    // The input colour is read and painted before the output colour fails, and it is not taken
    // back.
    EXPECT_EQ(rig.session.window().labelColours().input(5), colours::Red); // painted before the failure
}

TEST_F(ProgramFileTest, SavingWritesTheFileInOneStepAndAnEmptyPathWritesNothing)
{
    const QString path = dir.filePath("p.prg");
    // The file on disk already has a comment, a key of its own and an old Port. Saving has to
    // merge into it and not write it anew.
    writeFile(path, "; my notes\r\n[Zendrell]\r\nPort=LPT1\r\nMine=kept\r\n");
    s.programSaved = false;
    ASSERT_FALSE(saveProgramFile(path, s));
    EXPECT_TRUE(s.programSaved);
    const QString text = textOf(path);
    // Port is updated in its place. Debug is new to the file and goes after the last key, behind
    // Mine.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; my notes\r\n[Zendrell]\r\nPort=LPT2\r\nMine=kept\r\nDebug=0\r\n")));
    // The 75 keys of a program and the one named Mine; the comment line has no "=".
    EXPECT_EQ(text.count(u'='), 76);

    s.programSaved = false;
    // An empty path is no error. The program still becomes saved, although nothing was written.
    EXPECT_FALSE(saveProgramFile(QString(), s));
    EXPECT_TRUE(s.programSaved);
    // No helper file is left beside the program file, and the empty path created none.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"p.prg"});
}

TEST_F(ProgramFileTest, AFailedSaveNamesTheFileAndLeavesTheProgramUnsaved)
{
    s.programSaved = false;
    // The folder does not exist, and saving a program does not create it.
    const QString path = dir.filePath("missing/p.prg");
    EXPECT_EQ(saveProgramFile(path, s), QStringLiteral("Unable to write to %1").arg(QDir(dir.path()).absoluteFilePath("missing/p.prg")));
    // The mark may be set only after the write succeeded, or the changes would seem to be on disk.
    EXPECT_FALSE(s.programSaved);
}

TEST_F(ProgramFileTest, LabelsAreSavedFromTheCaptionsNotTheFields)
{
    // Caption and field are given different texts, which shows which of the two is saved. A text
    // that is only typed into the field does not reach the file.
    s.inputCaptions[1] = QStringLiteral("shown");
    s.inputLabels[1].set(QStringLiteral("typed"));
    IniDocument doc;
    writeProgramKeys(doc, s);
    EXPECT_EQ(doc.readText(u"Zendrell", u"Label1", QString()), QStringLiteral("shown"));
}

} // namespace
} // namespace zendrell::test
