#pragma once

#include "watchers.h"

#include <QString>
#include <functional>

namespace zendrell {

// A text field of the form. Setting it to a different text runs its change
// handler at once, before set() returns, whoever sets it; setting the same text
// runs nothing. Widgets watch it and write user edits back through set().
class Field {
public:
    using Handler = std::function<void()>;

    explicit Field(QString text = {}, int maxLength = 0) : text_(std::move(text)), maxLength_(maxLength) {}
    void setMaxLength(int n) { maxLength_ = n; }
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const QString& text() const { return text_; }
    // Counts the changes, so a reader can tell cheaply whether the text moved.
    unsigned revision() const { return revision_; }
    // The longest text a user may type; 0 = no limit. Texts set by the program
    // are taken whole.
    int maxLength() const { return maxLength_; }

    void set(const QString& text)
    {
        if (text == text_)
            return;
        text_ = text;
        ++revision_;
        watchers_.notify();
        if (onChange)
            onChange();
    }

    // The field's own rule (keep a date current, limit the on-for minutes, mark the program changed, ...).
    Handler onChange;

    // Watchers only show the text; they must not set fields. watch() is for
    // what lives as long as the field (the core's own parts); a widget
    // subscribes, and its watcher ends with the subscription.
    void watch(Handler w) const { watchers_.add(std::move(w)); }
    Subscription subscribe(Handler w) const { return watchers_.subscribe(std::move(w)); }

private:
    QString text_;
    unsigned revision_ = 0;
    int maxLength_;
    mutable Watchers watchers_;
};

// A tick box. Changing its tick from the program acts as a click.
class CheckField {
public:
    bool checked() const { return checked_; }
    unsigned revision() const { return revision_; }
    void set(bool on)
    {
        if (on == checked_)
            return;
        checked_ = on;
        ++revision_;
        watchers_.notify();
        if (onClick)
            onClick();
    }
    std::function<void()> onClick;
    // As Field's.
    void watch(std::function<void()> w) const { watchers_.add(std::move(w)); }
    Subscription subscribe(std::function<void()> w) const { return watchers_.subscribe(std::move(w)); }

private:
    bool checked_ = false;
    unsigned revision_ = 0;
    mutable Watchers watchers_;
};

} // namespace zendrell
