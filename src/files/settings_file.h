#pragma once

#include <QString>
#include <optional>

namespace zendrell {

// The settings file remembers one thing: the controller program file last
// saved with Save All, loaded at start-up (section "Zendrell", key
// "Program"). Its place: settings_place.h.

// The program file it names; empty when the settings file, its key or its
// text is missing, or it cannot be read.
QString readLastProgramPath(const QString& settingsPath);

// Records the program file, keeping every other line of the settings file;
// creates the settings file's folder when missing. An empty settings path
// records nothing. On failure returns "Unable to write to PATH" and leaves the
// previous settings file whole.
std::optional<QString> saveLastProgramPath(const QString& settingsPath, const QString& programPath);

} // namespace zendrell
