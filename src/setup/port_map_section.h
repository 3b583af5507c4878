#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zendrell {

// One port's section of the machine's port map, as read: its keys with the
// lines they stand on. A backend's reader takes the keys it knows; whatever
// it leaves is an unknown key. Errors are one line each, naming the file and
// the line: "ports.conf:4: no line named GPIO99 on chip pinctrl-bcm2711".
class PortMapSection {
public:
    struct Key {
        QString name;
        QString value;
        int line = 0;
        bool taken = false;
    };

    PortMapSection(QString fileName, QString portName, int line)
        : fileName_(std::move(fileName)), portName_(std::move(portName)), line_(line)
    {
    }

    const QString& fileName() const { return fileName_; }
    // The port as the section's header names it ("LPT1", "888").
    const QString& portName() const { return portName_; }
    // The line of the section's header.
    int line() const { return line_; }

    // Adds a key as the file gives it; false (and nothing added) when the
    // section has it already.
    bool add(Key key);
    // The key of this name, marked taken; null when the section has none.
    const Key* take(const QString& name);
    // The keys nobody took.
    std::vector<const Key*> untaken() const;

    // "FILE:LINE: TEXT"
    QString error(int line, const QString& text) const;

private:
    QString fileName_;
    QString portName_;
    int line_;
    std::vector<Key> keys_;
};

} // namespace zendrell
