#pragma once

#include "text_file.h"

namespace zendrell {

// A code file holds at most 100 lines; 64 KiB for each is far more than any
// rule needs, so a larger file is no code file and is refused unread.
constexpr qint64 MaxCodeFileBytes = 100 * 64 * 1024;

// Reads a code file as the code editor holds it: the whole text with every
// CR LF, lone CR and lone LF written as CR LF. Besides readTextFile's messages,
// a file above the limit gives
// Cannot open file "FULL PATH". The file is too large for a code file (at most 6553600 bytes)
TextFileRead readCodeFile(const QString& path);
// The same for a file name as the system gives it.
TextFileRead readCodeFileNamed(const QByteArray& localName);

} // namespace zendrell
