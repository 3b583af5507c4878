/*
 * Moves a whole controller set-up between a SetupModel and an INI document, and loads the code
 * file that goes with it. One list of keys, forEachKey, drives both directions: KeyWriter copies
 * values into the document and KeyReader copies them out, so the two cannot drift apart in key
 * names or order. Saving merges the keys into the text already on disk, while loading reads both
 * files first and changes the set-up only once both have been read.
 */
#include "program_file.h"

#include "host/clock.h"
#include "calendar/date_time_text.h"
#include "code_file.h"
#include "file_names.h"
#include "ini_file.h"
#include "setup/setup_model.h"
#include "text_file.h"

#include <QDir>
#include <QFileInfo>

namespace zendrell {

namespace {

// What a key reads as when it is missing.
struct Default {
    // The two Now kinds are only marks: defaultText turns them into text from the clock at reading
    // time, which lets the constants below be constexpr.
    enum Kind { Fixed, MomentNow, TimeNow };
    Kind kind = Fixed;
    const char* text = "";
};

constexpr Default fixed(const char* text)
{
    return {Default::Fixed, text};
}
constexpr Default MomentNow{Default::MomentNow, ""};
constexpr Default TimeNow{Default::TimeNow, ""};

QString key(const char* name, int n)
{
    return QString::fromLatin1(name).arg(n);
}

// The numbered arrays are used from 1, as the keys are, so each needs one element more than its
// highest number and element 0 is not touched here.
std::size_t at(int n)
{
    return static_cast<std::size_t>(n);
}

// Every key of the file in the order it is written and read, with the place
// its value comes from and goes to. `Model` is SetupModel for reading and
// const SetupModel for writing, so one list serves both.
template <class Model, class Visitor>
void forEachKey(Model& s, Visitor& v)
{
    const QString zendrell = QStringLiteral("Zendrell");
    v.text(zendrell, QStringLiteral("Port"), s.portName, fixed("LPT2"));
    v.boolean(zendrell, QStringLiteral("Debug"), s.outputsDisabled, false);
    v.byte(zendrell, QStringLiteral("Outputs"), s.outputByte);
    v.boolean(zendrell, QStringLiteral("Inputs"), s.inputsActiveHigh, true);
    for (int n = 1; n <= 5; ++n)
        v.text(zendrell, key("Label%1", n), s.inputCaptions[at(n)], fixed(""));
    // The outputs continue the Label numbers of the five inputs: output 1 is Label6 and output 8
    // is Label13.
    for (int n = 1; n <= 8; ++n)
        v.text(zendrell, key("Label%1", n + 5), s.outputCaptions[at(n)], fixed(""));
    // Any letter case reads these ("InLabel", "OutLabel", "inlabel").
    v.text(zendrell, QStringLiteral("INLabel"), s.inputLabelColour, fixed("$0080FFFF"));
    v.text(zendrell, QStringLiteral("OUTLabel"), s.outputLabelColour, fixed("$0080FFFF"));
    for (int k = 1; k <= 4; ++k)
        v.text(zendrell, key("Timer%1", k), s.timerPresets[at(k)], fixed("1000"));
    v.text(zendrell, QStringLiteral("Flash"), s.flash, fixed("1000"));
    for (int k = 1; k <= 4; ++k)
        v.text(zendrell, key("Counter%1", k), s.counterPresets[at(k)], fixed("0"));
    for (int k = 1; k <= 5; ++k)
        v.text(zendrell, key("Event%1", k), s.messages[at(k)], fixed(""));
    v.text(zendrell, QStringLiteral("Program"), s.codePath, fixed(""));
    v.text(zendrell, QStringLiteral("Sound"), s.soundPath, fixed(""));

    auto& c = s.calendar;
    const QString dates = QStringLiteral("Dates");
    for (int n = 1; n <= CalendarFields::Count; ++n)
        v.text(dates, key("Date%1", n), c.dateOn[at(n)], MomentNow);
    const QString daily = QStringLiteral("Daily");
    for (int n = 1; n <= CalendarFields::Count; ++n)
        v.text(daily, key("Time%1", n), c.dayStart[at(n)], TimeNow);
    const QString onFor = QStringLiteral("OnFor");
    for (int n = 1; n <= CalendarFields::Count; ++n)
        v.text(onFor, key("Time%1", n), c.dayMinutes[at(n)], fixed("1"));
    // Key names repeat between sections, so the section must go with them: Time3 is dayMinutes in
    // OnFor but dayStart in Daily, and Date3 is dateOn in Dates but latch in Extended.
    for (int n = 1; n <= CalendarFields::Count; ++n)
        v.text(onFor, key("Date%1Off", n), c.dateOff[at(n)], MomentNow);
    const QString extended = QStringLiteral("Extended");
    for (int n = 1; n <= CalendarFields::Count; ++n)
        v.boolean(extended, key("Date%1", n), c.latch[at(n)], false);
}

// textOf and checkedOf give plain values and fields one form, so that a single KeyWriter template
// takes either.
const QString& textOf(const QString& s)
{
    return s;
}
const QString& textOf(const Field& f)
{
    return f.text();
}
bool checkedOf(bool b)
{
    return b;
}
bool checkedOf(const CheckField& f)
{
    return f.checked();
}

struct KeyWriter {
    IniDocument& doc;

    // The default is ignored: a value equal to it is written too, so a saved file does not lean on
    // the defaults of a later reading.
    template <class T>
    void text(const QString& section, const QString& key, const T& source, Default)
    {
        doc.writeText(section, key, textOf(source));
    }
    template <class T>
    void boolean(const QString& section, const QString& key, const T& source, bool)
    {
        doc.writeBoolean(section, key, checkedOf(source));
    }
    void byte(const QString& section, const QString& key, std::uint8_t source)
    {
        doc.writeInteger(section, key, source);
    }
};

// Each value goes to its place before the next key is read.
struct KeyReader {
    const IniDocument& doc;
    const Clock& clock;

    // Called to make the argument of readText, so a Now default reads the clock even when the key
    // is present and its result is not used.
    QString defaultText(Default d) const
    {
        switch (d.kind) {
        case Default::MomentNow:
            return formatDateTime(clock.localMs());
        case Default::TimeNow:
            return formatTimeOfDay(timeOfDayMs(clock.localMs()));
        case Default::Fixed:
            break;
        }
        return QString::fromLatin1(d.text);
    }
    void text(const QString& section, const QString& key, QString& target, Default d)
    {
        target = doc.readText(section, key, defaultText(d));
    }
    void text(const QString& section, const QString& key, Field& target, Default d)
    {
        target.set(doc.readText(section, key, defaultText(d)));
    }
    void boolean(const QString& section, const QString& key, bool& target, bool d)
    {
        target = doc.readBoolean(section, key, d);
    }
    void boolean(const QString& section, const QString& key, CheckField& target, bool d)
    {
        target.set(doc.readBoolean(section, key, d));
    }
    void byte(const QString& section, const QString& key, std::uint8_t& target)
    {
        // Only the low eight bits are kept: 255 stays 255, while 300 becomes 44. A missing key
        // gives 0.
        target = static_cast<std::uint8_t>(doc.readInteger(section, key, 0) & 0xFF);
    }
};

QString unableToWrite(const QString& path)
{
    return QStringLiteral("Unable to write to %1").arg(fullPathOf(path));
}

} // namespace

void writeProgramKeys(IniDocument& document, const SetupModel& setup)
{
    KeyWriter writer{document};
    forEachKey(setup, writer);
}

std::optional<QString> saveProgramFile(const QString& path, SetupModel& setup)
{
    if (!path.isEmpty()) {
        // Lines of the present file that are no keys of ours stay as they were.
        IniFileRead present = readIniFile(path);
        // Stop here when the present text cannot be read: writing anyway would lose the lines in
        // it that are to be kept.
        if (!present.ok())
            return unableToWrite(path);
        writeProgramKeys(present.document, setup);
        if (saveIniFile(path, present.document))
            return unableToWrite(path);
    }
    // Both failure returns come before this, so a failed save does not mark the program as saved.
    setup.programSaved = true;
    return std::nullopt;
}

void readProgramKeys(const IniDocument& document, SetupModel& setup, const Clock& clock)
{
    KeyReader reader{document, clock};
    forEachKey(setup, reader);
}

namespace {

// Places a relative name in the program file's folder: "a.txt" named by /home/u/p.ini gives
// /home/u/a.txt. An absolute name comes back unchanged.
QString besideProgramFile(const QString& programPath, const QString& name)
{
    // An empty name must stay empty. Joined to the folder it would name the folder itself, and
    // loadProgramFile would take that for a code file to read.
    if (name.isEmpty() || !QFileInfo(name).isRelative())
        return name;
    return QDir(QFileInfo(programPath).absolutePath()).filePath(name);
}

} // namespace

QString codeFileOf(const QString& programPath, const QString& codePath)
{
    return besideProgramFile(programPath, codePath);
}

QString soundFileOf(const QString& programPath, const QString& soundPath)
{
    return besideProgramFile(programPath, soundPath);
}

std::optional<QString> loadProgramFile(const QString& path, SetupModel& setup, const Clock& clock,
                                       const std::function<void()>& colourLabelPanels)
{
    const IniFileRead file = readIniFile(path);
    if (!file.ok())
        return file.error;
    // The code file is read before anything is taken from the program file:
    // one that is missing or cannot be opened refuses the whole program, so
    // that a set-up is never shown (or run) with another program's code.
    const QString codeFile =
        codeFileOf(path, file.document.readText(QStringLiteral("Zendrell"), QStringLiteral("Program"), QString()));
    // Stays without a value when the program file names no code file, which is how the later step
    // knows to leave the code and its label alone.
    std::optional<TextFileRead> code;
    if (!codeFile.isEmpty()) {
        code = readCodeFile(codeFile);
        if (!code->ok())
            return code->error;
    }
    // The last error return is behind us: from here on the set-up changes.
    readProgramKeys(file.document, setup, clock);
    // readProgramKeys has just stored the path as the file spells it, so this comes after it, and
    // before the sound file field takes the result.
    setup.soundPath = soundFileOf(path, setup.soundPath);

    if (code) {
        setup.code.set(code->text);
        setup.fileLabel.set(nameWithoutExtension(codeFile));
    }
    setup.soundFile.set(setup.soundPath);
    // The keys fill only the captions, so the visible labels are copied from them once the reading
    // is done.
    for (int n = 1; n <= 5; ++n)
        setup.inputLabels[at(n)].set(setup.inputCaptions[at(n)]);
    for (int n = 1; n <= 8; ++n)
        setup.outputLabels[at(n)].set(setup.outputCaptions[at(n)]);
    if (colourLabelPanels)
        colourLabelPanels();
    // Set last: if colourLabelPanels throws, this line is not reached.
    setup.programSaved = true;
    return std::nullopt;
}

} // namespace zendrell
