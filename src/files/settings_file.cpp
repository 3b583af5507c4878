/*
 * Keeps one program path under a single key of an INI file; saving reads the present document
 * first and changes that key alone, so the file's other entries are carried over.
 */
#include "settings_file.h"

#include "ini_file.h"
#include "settings_place.h"
#include "text_file.h"

namespace zendrell {

namespace {

const QString Section = QStringLiteral("Zendrell");
const QString Key = QStringLiteral("Program");

} // namespace

QString readLastProgramPath(const QString& settingsPath)
{
    if (settingsPath.isEmpty())
        return {};
    return readIniFile(settingsPath).document.readText(Section, Key, QString());
}

std::optional<QString> saveLastProgramPath(const QString& settingsPath, const QString& programPath)
{
    if (settingsPath.isEmpty())
        return std::nullopt;
    const QString failed = QStringLiteral("Unable to write to %1").arg(fullPathOf(settingsPath));
    IniFileRead present = readIniFile(settingsPath);
    // Writing from a document that failed to load would lose the other entries, and the folder
    // must exist before saveIniFile runs.
    if (!present.ok() || !makeFolderFor(settingsPath))
        return failed;
    present.document.writeText(Section, Key, programPath);
    if (saveIniFile(settingsPath, present.document))
        return failed;
    return std::nullopt;
}

} // namespace zendrell
