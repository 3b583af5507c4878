#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zendrell {

// What a file dialog shows. The window has one open dialog and one save
// dialog; each command sets the settings it needs and the dialog keeps them
// until a command changes them.
struct FileDialogSettings {
    QString title;
    // Pairs of a description and a pattern: "Sound  (*.wav)|*.wav|...".
    QString filter;
    int filterIndex = 1;      // the entry selected, numbered from 1
    QString defaultExtension; // without the dot; added to a typed name that has none
    QString folder;           // the folder it opens in
    QString fileName;         // the name it proposes; after a choice, the chosen path

    bool operator==(const FileDialogSettings&) const = default;

    // The descriptions and patterns of the filter list, in order.
    QStringList filterDescriptions() const;
    QStringList filterPatterns() const;
};

// Open and save dialogs. The open dialog accepts the name of a file that does
// not exist and offers no read-only option; the save dialog asks before
// replacing an existing file.
class FileDialogs {
public:
    enum class Kind { Open, Save };

    virtual ~FileDialogs() = default;
    // Shows the dialog; returns the chosen full path, or nothing when cancelled.
    virtual std::optional<QString> choose(Kind kind, const FileDialogSettings& settings) = 0;
};

// For a host with no one to choose: every dialog is cancelled.
class NoFileDialogs final : public FileDialogs {
public:
    std::optional<QString> choose(Kind, const FileDialogSettings&) override { return std::nullopt; }
};

inline QStringList FileDialogSettings::filterDescriptions() const
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i];
    return out;
}

inline QStringList FileDialogSettings::filterPatterns() const
{
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i + 1];
    return out;
}

} // namespace zendrell
