#pragma once

#include <QChar>

namespace zendrell {

// The key filter of the preset fields, the flasher period and the
// tester's Decimal field. Backspace and the digits 0-9 pass unchanged; every
// other key comes back as the null character, which the field ignores.
constexpr QChar digitKeyFilter(QChar key)
{
    const char16_t c = key.unicode();
    if (c == u'\b' || (c >= u'0' && c <= u'9'))
        return key;
    return QChar(u'\0');
}

// The key filter of the tester's Hex field. A character above 0x60 is first
// moved down by 0x20 (so a-f become A-F); then backspace, 0-9 and A-F pass
// and every other key comes back as the null character.
constexpr QChar hexKeyFilter(QChar key)
{
    char16_t c = key.unicode();
    if (c > 0x60)
        c = static_cast<char16_t>(c - 0x20);
    if (c == u'\b' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
        return QChar(c);
    return QChar(u'\0');
}

} // namespace zendrell
