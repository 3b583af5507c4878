#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace zendrell {

// An INI text held as its lines, so that writing a key changes that key's line
// alone and every other line (comments, blank lines, unknown keys, odd text)
// comes back out as it went in.
//
// - "[name]" opens a section; "key=value" inside it is an entry. Section and
//   key names are matched without regard to letter case and without the blanks
//   around them. Where a section or a key appears twice, the first one counts.
//   Lines before the first section, lines starting with ";" and lines without
//   "=" are kept but never match a key.
// - Writing an existing key replaces its value on its own line. A new key goes
//   right after the last entry of its section (right after the header when it
//   has none), so blank lines and comments that end a section stay between it
//   and the next section. A new section goes to the end of the document, after
//   a blank line when the document does not already end with one.
// - Reading a value trims blanks and tabs, then one pair of matching single or
//   double quotes around the whole value, and returns at most 2047 characters.
// - Serialised with CR LF after every line, the last one included.
class IniDocument {
public:
    static constexpr qsizetype MaxValueLength = 2047;

    IniDocument() = default;

    // Any text parses: CR LF, lone CR and lone LF each end a line.
    static IniDocument parse(QStringView text);
    QString toString() const;

    const QStringList& lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }

    bool contains(QStringView section, QStringView key) const;
    // The value as read (trimmed, unquoted, cut to MaxValueLength), or nothing
    // when the section or the key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;

    QString readText(QStringView section, QStringView key, const QString& defaultValue) const;
    // An optional sign and decimal digits, or hexadecimal digits after "$",
    // "0x" or "0X"; anything else, a missing key, or a decimal number outside
    // 32 bits gives the default. Hexadecimal values of up to 8 significant
    // digits are a 32-bit pattern ("$FFFFFFFF" is -1), longer ones give the
    // default. The whole value is returned: a caller that keeps a byte masks it.
    std::int32_t readInteger(QStringView section, QStringView key, std::int32_t defaultValue) const;
    // Read as an integer: nonzero is true; a value that is no integer gives the default.
    bool readBoolean(QStringView section, QStringView key, bool defaultValue) const;

    // Line breaks inside a value would split the entry and let its text
    // become other keys: each CR and LF is written as a blank.
    void writeText(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, std::int32_t value);
    // "1" for true, "0" for false.
    void writeBoolean(const QString& section, const QString& key, bool value);

    // The integer form of readInteger on a value already read.
    static std::optional<std::int32_t> parseInteger(QStringView value);

private:
    struct Entry {
        qsizetype line = -1;
        qsizetype valueStart = 0; // index in the line just after "="
    };
    struct SectionPlace {
        qsizetype header = -1;
        qsizetype lastEntry = -1; // last line holding an entry; -1 when none
        std::optional<Entry> entry;
    };

    SectionPlace find(QStringView section, QStringView key) const;

    QStringList lines_;
};

} // namespace zendrell
