#pragma once

// The examples of the repository's examples/ folder, for the tests that run
// and load them. The test target defines ZENDRELL_EXAMPLES_DIR.
#include <QDir>
#include <QString>
#include <string>
#include <vector>

namespace zendrell::test {

inline QDir examplesFolder()
{
    return QDir(QStringLiteral(ZENDRELL_EXAMPLES_DIR));
}

// The names of the examples' program files without ".prg", in name order.
inline std::vector<std::string> exampleNames()
{
    std::vector<std::string> names;
    const QStringList files = examplesFolder().entryList({QStringLiteral("*.prg")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        names.push_back(file.chopped(4).toStdString());
    return names;
}

inline QString exampleFile(const std::string& name, const char* extension)
{
    return examplesFolder().absoluteFilePath(QString::fromStdString(name) + QLatin1String(extension));
}

} // namespace zendrell::test
