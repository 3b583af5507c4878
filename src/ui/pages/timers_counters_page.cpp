/*
 * Builds three groups of preset fields side by side, with presetEdit making every field. Each edit
 * is bound to its setup field and given the preset rules, so values travel through those bindings
 * and the page runs no code of its own after construction.
 */
#include "timers_counters_page.h"

#include "session/session.h"
#include "ui/widgets/field_binding.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zendrell::ui {

namespace {

// The same field goes to both the binding and the rules, so that they act on one value. The width
// may range from six digits to twelve, plus 12 pixels.
QLineEdit* presetEdit(const QString& name, Field& field, Controller& controller, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    const QFontMetrics fm(edit->font());
    edit->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("000000")) + 12);
    edit->setMaximumWidth(fm.horizontalAdvance(QStringLiteral("000000")) * 2 + 12);
    bindLineEdit(edit, field);
    installPresetRules(edit, field, controller);
    return edit;
}

} // namespace

TimersCountersPage::TimersCountersPage(Session& session, QWidget* parent) : QWidget(parent)
{
    Controller& controller = session.controller();
    SetupFields& form = session.fields();
    auto* row = new QHBoxLayout(this);

    auto* timerGroup = new QGroupBox(QStringLiteral("Timers (mSec)"), this);
    auto* timerForm = new QFormLayout(timerGroup);
    for (int k = 1; k <= 4; ++k) {
        // k is the array index and 20 + k the number shown: k = 1 binds timerPresets[1], named
        // timerPreset21, in the row labelled 21.
        auto* edit = presetEdit(QStringLiteral("timerPreset%1").arg(20 + k), form.timerPresets[static_cast<std::size_t>(k)],
                                controller, timerGroup);
        timers_[static_cast<std::size_t>(k)] = edit;
        timerForm->addRow(QString::number(20 + k), edit);
    }
    // Top alignment keeps a group at its natural height; otherwise the one-row flasher group would
    // stretch to match its neighbours.
    row->addWidget(timerGroup, 0, Qt::AlignTop);

    auto* counterGroup = new QGroupBox(QStringLiteral("Counters"), this);
    auto* counterForm = new QFormLayout(counterGroup);
    for (int k = 1; k <= 4; ++k) {
        auto* edit = presetEdit(QStringLiteral("counterPreset%1").arg(30 + k), form.counterPresets[static_cast<std::size_t>(k)],
                                controller, counterGroup);
        counters_[static_cast<std::size_t>(k)] = edit;
        counterForm->addRow(QString::number(30 + k), edit);
    }
    row->addWidget(counterGroup, 0, Qt::AlignTop);

    auto* flashGroup = new QGroupBox(QStringLiteral("Flasher (mSec)"), this);
    auto* flashForm = new QFormLayout(flashGroup);
    flash_ = presetEdit(QStringLiteral("flasherPeriod"), form.flash, controller, flashGroup);
    flashForm->addRow(QStringLiteral("99"), flash_);
    row->addWidget(flashGroup, 0, Qt::AlignTop);
    row->addStretch(1);
}

} // namespace zendrell::ui
