#pragma once

#include "base/product_version.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace zendrell {

// The conventions the three executables share on their command lines, in the
// GNU style: --help and --version print to standard output and exit 0; a bad
// argument is one line on standard error and exit status 2.

constexpr int BadArgumentsExitStatus = 2;

// The --version text: "zendrell-run (Zendrell) 3.0" and a line break.
QString versionText(QStringView program);

// The one line a bad argument gives, line break included:
// "zendrell-run: PROBLEM; try 'zendrell-run --help'". Control characters of
// the problem (an argument may hold a line break) are shown as '?', and a long
// problem is cut, so that it stays one readable line.
QString argumentErrorLine(QStringView program, const QString& problem);

// "unrecognized option '--foo'"
QString unrecognizedOption(const QString& option);

// True for an argument that looks like an option: "-x", "--xy", but neither
// "-" (standard input, by custom) nor an empty argument.
bool looksLikeOption(QStringView arg);

// --help (or -h) and --version, which every executable takes.
enum class StandardOption { None, Help, Version };
StandardOption standardOption(QStringView arg);

// The option `name` with a value at args[i], as "NAME VALUE" or "NAME=VALUE".
// Returns false when args[i] is another argument. Otherwise takes it, leaving
// i at its last argument, and sets `value`, or leaves it empty when no value
// follows "NAME".
bool takeOptionValue(const QStringList& args, qsizetype& i, QStringView name, std::optional<QString>& value);

} // namespace zendrell
