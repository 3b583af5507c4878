#include "field_binding.h"

#include "deferred_call.h"
#include "engine/controller.h"
#include "base/field.h"
#include "base/key_filters.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace zendrell::ui {

namespace {

// User edits set the field; a text over the field's limit is refused.
void takeEdits(QLineEdit* edit, Field& field)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, &field](const QString& text) {
        const int limit = field.maxLength();
        if (limit > 0 && text.size() > limit && text.size() > field.text().size()) {
            // Over the limit: the edit is refused, as a full field refuses keys.
            const int pos = std::min<int>(edit->cursorPosition(), static_cast<int>(field.text().size()));
            edit->setText(field.text());
            edit->setCursorPosition(pos);
            return;
        }
        field.set(text);
    });
}

} // namespace

void bindLineEdit(QLineEdit* edit, Field& field)
{
    edit->setText(field.text());
    takeEdits(edit, field);
    field.watch([e = QPointer<QLineEdit>(edit), &field] {
        if (e && e->text() != field.text())
            e->setText(field.text());
    });
}

void bindBusyLineEdit(QLineEdit* edit, Field& field)
{
    edit->setText(field.text());
    takeEdits(edit, field);
    auto show = [e = QPointer<QLineEdit>(edit), &field] {
        if (e && e->text() != field.text())
            e->setText(field.text());
    };
    auto* later = new DeferredCall(show, edit);
    field.watch([e = QPointer<QLineEdit>(edit), l = QPointer<DeferredCall>(later), show] {
        if (!e)
            return;
        if (e->isVisible())
            show();
        else if (l)
            l->request();
    });
}

void bindDisplay(QLineEdit* edit, Field& field)
{
    edit->setReadOnly(true);
    edit->setText(field.text());
    auto* refresh = new DeferredCall(
        [e = QPointer<QLineEdit>(edit), &field] {
            if (e && e->text() != field.text())
                e->setText(field.text());
        },
        edit);
    field.watch([r = QPointer<DeferredCall>(refresh)] {
        if (r)
            r->request();
    });
}

QString cutLongLines(const QString& text, int limit)
{
    if (limit <= 0 || text.size() <= limit)
        return text;
    QString out;
    qsizetype start = 0;
    bool cut = false;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        const qsizetype length = end - start;
        if (length > limit) {
            if (!cut) {
                out.reserve(text.size() / 2);
                out += QStringView(text).left(start);
                cut = true;
            }
            out += QStringView(text).mid(start, limit);
            out += QChar(0x2026);
        } else if (cut) {
            out += QStringView(text).mid(start, length);
        }
        if (end == text.size())
            break;
        if (cut)
            out += QLatin1Char('\n');
        start = end + 1;
    }
    return cut ? out : text;
}

void bindPlainText(QPlainTextEdit* edit, Field& field, int shownLineLength)
{
    // Set while the program writes the editor, so that its textChanged is
    // not taken for a user edit.
    auto syncing = std::make_shared<bool>(false);
    auto show = [e = QPointer<QPlainTextEdit>(edit), &field, syncing, shownLineLength] {
        if (!e)
            return;
        const QString shown = cutLongLines(field.text(), shownLineLength);
        if (e->toPlainText() == shown)
            return;
        *syncing = true;
        e->setPlainText(shown);
        *syncing = false;
    };
    show();
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, &field, syncing] {
        if (!*syncing)
            field.set(edit->toPlainText());
    });
    field.watch(show);
}

namespace {

class PresetRules final : public QObject {
public:
    PresetRules(QLineEdit* edit, Field& field, Controller& controller)
        : QObject(edit), field_(field), controller_(controller) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                controller_.presetClicked();
            break;
        case QEvent::FocusOut: {
            // Leaving means the focus went to another control of the window,
            // not that the window lost the focus (a box opened over it).
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                controller_.presetLeft(field_);
            break;
        }
        case QEvent::KeyPress: {
            // Every key that makes a character must pass the digit filter, control
            // characters included (Ctrl+V pastes nothing). Tab and Shift+Tab
            // move the focus as anywhere else; keys without a character
            // (arrows, Home, End) and Delete move and erase as usual.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                break;
            const QString text = key->text();
            for (QChar c : text) {
                if (c.unicode() != 0x7f && digitKeyFilter(c).isNull())
                    return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    Field& field_;
    Controller& controller_;
};

} // namespace

void installPresetRules(QLineEdit* edit, Field& field, Controller& controller)
{
    edit->installEventFilter(new PresetRules(edit, field, controller));
}

} // namespace zendrell::ui
