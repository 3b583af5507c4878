/*
 * Builds line edits that are each bound to one of the session's setup fields, so no code here
 * copies text after construction. Browse and play go straight to the session's file functions,
 * while the colour buttons only raise the page's own signals for a receiver outside. The lambdas
 * reach the session through a stored reference, so it has to outlive the page. The field arrays
 * count from 1 and leave index 0 null.
 */
#include "labels_events_page.h"

#include "session/session.h"
#include "ui/widgets/field_binding.h"
#include "ui/widgets/ui_fonts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace zendrell::ui {

LabelsEventsPage::LabelsEventsPage(Session& session, QWidget* parent)
    : QWidget(parent), session_(session)
{
    SetupFields& form = session.fields();
    auto* top = new QHBoxLayout(this);
    const QFontMetrics fm(font());
    const int labelWidth = fm.averageCharWidth() * 22;

    // Captures by reference, which is fine because it is called only while the constructor runs.
    // The group is passed as parent so that it owns the edit.
    auto labelEdit = [&](const QString& name, Field& field, QWidget* parent) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(name);
        edit->setMinimumWidth(labelWidth);
        bindLineEdit(edit, field);
        return edit;
    };

    auto* inGroup = new QGroupBox(QStringLiteral("Input Labels"), this);
    auto* inLayout = new QVBoxLayout(inGroup);
    for (int n = 1; n <= 5; ++n) {
        inputs_[static_cast<std::size_t>(n)] = labelEdit(QStringLiteral("inputLabel%1").arg(n), form.inputLabels[static_cast<std::size_t>(n)], inGroup);
        inLayout->addWidget(inputs_[static_cast<std::size_t>(n)]);
    }
    inColour_ = new QPushButton(QStringLiteral("&Input Colour"), inGroup);
    outColour_ = new QPushButton(QStringLiteral("&Output Colour"), inGroup);
    inLayout->addWidget(inColour_);
    inLayout->addWidget(outColour_);
    inLayout->addStretch(1);
    // Connects signal to signal: the page emits its own signal for each click and does not choose
    // a colour itself.
    connect(inColour_, &QPushButton::clicked, this, &LabelsEventsPage::inputColourClicked);
    connect(outColour_, &QPushButton::clicked, this, &LabelsEventsPage::outputColourClicked);
    top->addWidget(inGroup);

    auto* numbers = new QVBoxLayout;
    auto* outGroup = new QGroupBox(QStringLiteral("Output Labels"), this);
    auto* outLayout = new QGridLayout(outGroup);
    for (int n = 1; n <= 8; ++n) {
        outputs_[static_cast<std::size_t>(n)] = labelEdit(QStringLiteral("outputLabel%1").arg(n), form.outputLabels[static_cast<std::size_t>(n)], outGroup);
        // Grid rows count from 0 and outputs from 1, so output 1 goes in row 0 and output 8 in row
        // 7.
        outLayout->addWidget(new QLabel(QString::number(n), outGroup), n - 1, 0);
        outLayout->addWidget(outputs_[static_cast<std::size_t>(n)], n - 1, 1);
    }
    numbers->addWidget(outGroup);
    numbers->addStretch(1);
    top->addLayout(numbers);

    auto* right = new QVBoxLayout;
    auto* eventGroup = new QGroupBox(QStringLiteral("Event Text"), this);
    auto* eventLayout = new QGridLayout(eventGroup);
    const QFont fixed = fixedFont();
    for (int k = 1; k <= 5; ++k) {
        auto* edit = new QLineEdit(eventGroup);
        // k indexes the arrays, 50 + k is the number the user sees: k = 1 gives message51 and k =
        // 5 gives message55.
        edit->setObjectName(QStringLiteral("message%1").arg(50 + k));
        edit->setFont(fixed);
        // In a fixed-width font every character is as wide as M, so 25 of them measure the room
        // for any 25-character text; 12 pixels are added for the edit's frame and margins.
        edit->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(25, QLatin1Char('M'))) + 12);
        bindLineEdit(edit, form.messages[static_cast<std::size_t>(k)]);
        messages_[static_cast<std::size_t>(k)] = edit;
        eventLayout->addWidget(edit, k - 1, 0);
        eventLayout->addWidget(new QLabel(QString::number(50 + k), eventGroup), k - 1, 1);
    }
    right->addWidget(eventGroup);

    auto* soundGroup = new QGroupBox(QStringLiteral("Sound Event"), this);
    auto* soundLayout = new QGridLayout(soundGroup);
    wav_ = new QLineEdit(soundGroup);
    wav_->setObjectName(QStringLiteral("soundFile"));
    bindLineEdit(wav_, form.soundFile);
    browse_ = new QPushButton(QStringLiteral("&Browse"), soundGroup);
    play_ = new QToolButton(soundGroup);
    play_->setObjectName(QStringLiteral("testPlayButton"));
    play_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    play_->setToolTip(QStringLiteral("Play"));
    // The file name spans columns 0 to 2. Column 2 is otherwise empty and takes the stretch, so
    // the edit grows while the buttons below keep their size.
    soundLayout->addWidget(wav_, 0, 0, 1, 3);
    soundLayout->addWidget(new QLabel(QStringLiteral("91"), soundGroup), 0, 3);
    soundLayout->addWidget(browse_, 1, 0);
    soundLayout->addWidget(play_, 1, 1);
    soundLayout->setColumnStretch(2, 1);
    right->addWidget(soundGroup);
    right->addStretch(1);
    // Only this column has a stretch factor, so extra window width goes to the event texts and the
    // sound file.
    top->addLayout(right, 1);

    connect(browse_, &QPushButton::clicked, this, [this] { session_.files().browseSound(); });
    connect(play_, &QToolButton::clicked, this, [this] { session_.files().testPlay(); });
}

} // namespace zendrell::ui
