/*
 * Keeps one section's keys in file order and marks those a reader asks for, so that the rest can
 * be listed as unknown.
 */
#include "port_map_section.h"

namespace zendrell {

bool PortMapSection::add(Key key)
{
    for (const Key& k : keys_) {
        if (k.name == key.name)
            return false;
    }
    keys_.push_back(std::move(key));
    return true;
}

const PortMapSection::Key* PortMapSection::take(const QString& name)
{
    for (Key& k : keys_) {
        if (k.name == name) {
            k.taken = true;
            // Points into keys_, so a later add() may reallocate the vector and leave it dangling.
            return &k;
        }
    }
    return nullptr;
}

std::vector<const PortMapSection::Key*> PortMapSection::untaken() const
{
    std::vector<const Key*> left;
    for (const Key& k : keys_) {
        if (!k.taken)
            left.push_back(&k);
    }
    return left;
}

QString PortMapSection::error(int line, const QString& text) const
{
    return QStringLiteral("%1:%2: %3").arg(fileName_).arg(line).arg(text);
}

} // namespace zendrell
