/*
 * Returns the ZENDRELL_VERSION macro, which must expand to a string literal.
 */
#include "product_version.h"

namespace zendrell {

QString productVersion() { return QStringLiteral(ZENDRELL_VERSION); }

} // namespace zendrell
