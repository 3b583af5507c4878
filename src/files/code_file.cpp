#include "code_file.h"

#include "line_breaks.h"

namespace zendrell {

TextFileRead readCodeFile(const QString& path)
{
    TextFileRead r = readTextFile(path, MaxCodeFileBytes);
    if (r.failure == ReadFailure::TooLarge) {
        r.error = QStringLiteral("Cannot open file \"%1\". The file is too large for a code file (at most %2 bytes)")
                      .arg(fullPathOf(path), QString::number(MaxCodeFileBytes));
    }
    if (r.ok())
        r.text = withCrLf(r.text);
    return r;
}

} // namespace zendrell
