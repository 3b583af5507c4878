#include "section_click.h"

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMouseEvent>

namespace zendrell::ui {

namespace {

class SectionClick final : public QObject {
public:
    SectionClick(QDateTimeEdit* picker, QLineEdit* text) : QObject(text), picker_(picker) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease
            || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // The text handles the release first (it may drop a selection);
        // a plain click, one that selected nothing, then takes the section.
        watched->event(event);
        auto* text = static_cast<QLineEdit*>(watched);
        if (!text->hasSelectedText() && picker_->currentSection() != QDateTimeEdit::NoSection)
            picker_->setSelectedSection(picker_->currentSection());
        return true;
    }

private:
    QDateTimeEdit* picker_;
};

} // namespace

void selectSectionOnClick(QDateTimeEdit* picker)
{
    if (auto* text = picker->findChild<QLineEdit*>())
        text->installEventFilter(new SectionClick(picker, text));
}

} // namespace zendrell::ui
