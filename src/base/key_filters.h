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

} // namespace zendrell
