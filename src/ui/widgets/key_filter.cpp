/*
 * Runs the text of each key press through a filter function before the edit sees it, and either
 * lets the key through, swallows it or sends a changed one in its place.
 */
#include "key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace zendrell::ui {

namespace {

class KeyFilter final : public QObject {
public:
    KeyFilter(QLineEdit* edit, QChar (*filter)(QChar)) : QObject(edit), filter_(filter) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab moves the focus on, as it does from any control.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            return false;
        const QString text = key->text();
        QString passed;
        for (QChar c : text) {
            if (c.unicode() == 0x7f) {
                passed += c;
                continue;
            }
            const QChar p = filter_(c);
            // One refused character refuses the whole key, even if others passed.
            if (p.isNull())
                return true;
            passed += p;
        }
        if (passed == text)
            return false;
        // Typed as the filter changed it: the same key with the new text.
        QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), passed, key->isAutoRepeat(),
                          static_cast<quint16>(key->count()));
        // The new event comes through this same filter again, so the filter function must leave
        // its own output unchanged: a turned into A must then stay A, or this would recurse
        // without end.
        QCoreApplication::sendEvent(target, &changed);
        return true;
    }

private:
    QChar (*filter_)(QChar);
};

} // namespace

void installKeyFilter(QLineEdit* edit, QChar (*filter)(QChar))
{
    edit->installEventFilter(new KeyFilter(edit, filter));
}

} // namespace zendrell::ui
