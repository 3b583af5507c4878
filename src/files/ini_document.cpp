/*
 * Keeps an INI text as a list of lines and works on those lines directly, with no separate table
 * of keys. parse fills the list and toString joins it again. Reads and writes both go through
 * find, which scans from the top on each call and returns line indexes; these hold only until a
 * line is inserted, so they are used at once and not stored. The typed readers build on value and
 * parseInteger, and the typed writers on writeText.
 */
#include "ini_document.h"

#include "base/number_text.h"

#include "line_breaks.h"

namespace zendrell {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The name of a section header line, or nothing when the line is no header.
std::optional<QStringView> headerName(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    // Text after the first "]" is ignored: "[ Main ] x" gives "Main".
    return trimBlanks(t.mid(1, close - 1));
}

struct EntryLine {
    QStringView key;
    qsizetype valueStart = 0;
};

std::optional<EntryLine> entryOf(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (t.isEmpty() || t.startsWith(u';'))
        return std::nullopt;
    // Searched in the untrimmed line, because valueStart must be an index into the stored line for
    // value and writeText.
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    const QStringView key = trimBlanks(line.left(eq));
    if (key.isEmpty())
        return std::nullopt;
    return EntryLine{key, eq + 1};
}

QString withoutLineBreaks(QString value)
{
    for (QChar& c : value)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return value;
}

} // namespace

IniDocument IniDocument::parse(QStringView text)
{
    IniDocument doc;
    // splitLines returns at least one piece, even for an empty text, so last() has something to
    // look at.
    doc.lines_ = splitLines(text);
    // The piece after a final line break (or of an empty text) is no line.
    if (doc.lines_.last().isEmpty())
        doc.lines_.removeLast();
    return doc;
}

QString IniDocument::toString() const
{
    QString out;
    for (const QString& line : lines_) {
        out += line;
        out += QLatin1String("\r\n");
    }
    return out;
}

// One pass that serves reading and writing: it finds the header, the entry if there is one, and
// the last entry of the section as the insertion point for a new key. The scan therefore goes on
// after a match, up to the next header.
IniDocument::SectionPlace IniDocument::find(QStringView section, QStringView key) const
{
    SectionPlace place;
    const QStringView wanted = trimBlanks(section);
    const QStringView wantedKey = trimBlanks(key);
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QStringView line = lines_[i];
        if (const auto name = headerName(line)) {
            if (place.header >= 0)
                break; // the end of the section found
            if (sameName(*name, wanted))
                place.header = i;
            continue;
        }
        if (place.header < 0)
            continue;
        if (const auto entry = entryOf(line)) {
            place.lastEntry = i;
            // The first match is kept; a later duplicate only moves lastEntry.
            if (!place.entry && sameName(entry->key, wantedKey))
                place.entry = Entry{i, entry->valueStart};
        }
    }
    return place;
}

bool IniDocument::contains(QStringView section, QStringView key) const
{
    return find(section, key).entry.has_value();
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const auto entry = find(section, key).entry;
    if (!entry)
        return std::nullopt;
    QStringView v = trimBlanks(QStringView(lines_[entry->line]).mid(entry->valueStart));
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    if (v.size() > MaxValueLength) {
        qsizetype keep = MaxValueLength;
        if (v[keep - 1].isHighSurrogate())
            --keep; // no half of a character
        v = v.left(keep);
    }
    return v.toString();
}

// The default stands in only for a missing key: an entry "Key=" reads as an empty text.
QString IniDocument::readText(QStringView section, QStringView key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

// A hexadecimal prefix and a sign exclude each other here: after "$" or "0x", negative stays false
// and the rest goes to digitsToInteger as it is.
std::optional<std::int32_t> IniDocument::parseInteger(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool hex = false;
    bool negative = false;
    if (i < n && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    } else if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    return digitsToInteger(text.mid(i), hex, negative);
}

std::int32_t IniDocument::readInteger(QStringView section, QStringView key, std::int32_t defaultValue) const
{
    const auto v = value(section, key);
    if (!v)
        return defaultValue;
    return parseInteger(*v).value_or(defaultValue);
}

bool IniDocument::readBoolean(QStringView section, QStringView key, bool defaultValue) const
{
    const auto v = value(section, key);
    if (!v)
        return defaultValue;
    const auto number = parseInteger(*v);
    return number ? *number != 0 : defaultValue;
}

void IniDocument::writeText(const QString& section, const QString& key, const QString& value)
{
    const QString text = withoutLineBreaks(value);
    const SectionPlace place = find(section, key);
    if (place.entry) {
        QString& line = lines_[place.entry->line];
        // Everything up to and including "=" stays as typed: writing LPT2 over "Port = LPT1" gives
        // "Port =LPT2".
        line = line.left(place.entry->valueStart) + text;
        return;
    }
    const QString entry = key + u'=' + text;
    if (place.header >= 0) {
        const qsizetype after = place.lastEntry >= 0 ? place.lastEntry : place.header;
        lines_.insert(after + 1, entry);
        return;
    }
    if (!lines_.isEmpty() && !trimBlanks(lines_.last()).isEmpty())
        lines_.append(QString());
    lines_.append(u'[' + section + u']');
    lines_.append(entry);
}

void IniDocument::writeInteger(const QString& section, const QString& key, std::int32_t value)
{
    writeText(section, key, QString::number(value));
}

void IniDocument::writeBoolean(const QString& section, const QString& key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace zendrell
