// INI documents: any text parses, serialising keeps every line, and a value
// written under a key reads back without leaking into other keys.
#include "fuzz_input.h"

#include "files/ini_document.h"

using namespace zendrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzz::textOf(data, size);
    IniDocument document = IniDocument::parse(text);
    const QString serialised = document.toString();
    if (IniDocument::parse(serialised).lines() != document.lines())
        fuzz::fail("serialised document parses into other lines", text);

    // Write the text's first line as a value into a key of the document.
    const QString value = text.section(QLatin1Char('\n'), 0, 0).left(300);
    const std::optional<QString> before = document.value(u"Zendrell", u"Port");
    document.writeText(QStringLiteral("Extended"), QStringLiteral("Fuzz"), value);
    const std::optional<QString> read = document.value(u"Extended", u"Fuzz");
    if (!read)
        fuzz::fail("a written key is missing", text);
    if (read->contains(QLatin1Char('\r')) || read->contains(QLatin1Char('\n')))
        fuzz::fail("a value holds a line break", text);
    if (document.value(u"Zendrell", u"Port") != before)
        fuzz::fail("writing one key changed another", text);
    (void)document.readInteger(u"Extended", u"Fuzz", 7);
    return 0;
}
