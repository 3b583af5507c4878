#include "key_filter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QValidator>

namespace zendrell::ui {

namespace {

// The editing shortcuts a line edit offers in its context menu: they make a
// control character, which the filter would swallow.
bool isEditingShortcut(const QKeyEvent* key)
{
    for (const QKeySequence::StandardKey k : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                              QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo}) {
        if (key->matches(k))
            return true;
    }
    return false;
}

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
        // What a paste brings goes through the field's text filter below.
        if (isEditingShortcut(key))
            return false;
        const QString text = key->text();
        QString passed;
        for (QChar c : text) {
            if (c.unicode() == 0x7f) {
                passed += c;
                continue;
            }
            const QChar p = filter_(c);
            if (p.isNull())
                return true;
            passed += p;
        }
        if (passed == text)
            return false;
        // Typed as the filter changed it: the same key with the new text.
        QKeyEvent changed(QEvent::KeyPress, key->key(), key->modifiers(), passed, key->isAutoRepeat(),
                          static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(target, &changed);
        return true;
    }

private:
    QChar (*filter_)(QChar);
};

// Text that reaches the field otherwise than by a key (a paste, from the
// keyboard or the context menu, or a drop) passes the same filter, character
// by character: what the filter swallows is left out, what it changes is
// taken changed. A text set by the program is not validated.
class TextFilter final : public QValidator {
public:
    TextFilter(QLineEdit* edit, QChar (*filter)(QChar)) : QValidator(edit), filter_(filter) {}

    State validate(QString& input, int& pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int keptPos = pos;
        for (qsizetype i = 0; i < input.size(); ++i) {
            // A field's text holds no control characters (the filter lets
            // backspace through as a key, never as text).
            const QChar p = input[i].unicode() < 0x20 || input[i].unicode() == 0x7f ? QChar() : filter_(input[i]);
            if (p.isNull()) {
                if (i < pos)
                    --keptPos;
                continue;
            }
            kept += p;
        }
        input = kept;
        pos = keptPos;
        return Acceptable;
    }

private:
    QChar (*filter_)(QChar);
};

} // namespace

void installKeyFilter(QLineEdit* edit, QChar (*filter)(QChar))
{
    edit->installEventFilter(new KeyFilter(edit, filter));
    edit->setValidator(new TextFilter(edit, filter));
}

} // namespace zendrell::ui
