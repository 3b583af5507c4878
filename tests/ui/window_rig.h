#pragma once

#include "support/manual_timer_service.h"
#include "support/memory_port.h"
#include "support/rig.h"
#include "support/yield_script.h"
#include "ui/main_window.h"
#include "ui/dialogs/qt_dialogs.h"
#include "ui/dialogs/qt_file_dialogs.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace zendrell::test {

// The real window on fakes: a memory port, a manual clock with its timers, a
// pump that runs scripted actions at chosen yields (and stops a run that goes
// on too long), and the real boxes, each closed as soon as it has opened.
struct WindowRig {
    static constexpr std::uint16_t Lpt2 = Lpt2Address;

    struct Box {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QPoint pos;
        QMessageBox::StandardButton answer = QMessageBox::NoButton; // questions only
    };

    // A file dialog as it showed itself.
    struct FileDialogSeen {
        QString title;
        QString folder;
        QString filter;   // the entry shown selected
        QString suffix;   // the default extension
        QString fileName; // the name in the file name box
        bool save = false;
        bool confirmsOverwrite = false;
    };

    WindowRig()
        : timers(clock),
          session(Services{port, clock, pump, timers, sound, dialogs}),
          controller(session.controller()),
          setup(session.setupModel()),
          window(session)
    {
        dialogs.setMainWindow(&window);
        dialogs.beforeShow = [this](QMessageBox& box) {
            QTimer::singleShot(0, &box, [this, &box] {
                boxes.push_back({box.windowTitle(), box.text(), box.icon(), box.pos()});
                if (!box.button(QMessageBox::Yes)) {
                    box.accept();
                    return;
                }
                // A question takes the next scripted answer; none left is Cancel.
                QMessageBox::StandardButton answer = QMessageBox::Cancel;
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                }
                boxes.back().answer = answer;
                box.button(answer)->click();
            });
        };
        session.files().setFileDialogs(&fileDialogs);
        fileDialogs.setMainWindow(&window);
        fileDialogs.beforeShow = [this](QFileDialog& d) {
            QTimer::singleShot(0, &d, [this, &d] {
                auto* combo = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
                auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                fileDialogsSeen.push_back({d.windowTitle(), d.directory().absolutePath(),
                                           combo ? combo->currentText() : QString(), d.defaultSuffix(),
                                           name ? name->text() : QString(), d.acceptMode() == QFileDialog::AcceptSave,
                                           !d.testOption(QFileDialog::DontConfirmOverwrite)});
                // Each dialog takes the next scripted path; none left cancels.
                std::optional<QString> chosen;
                if (!fileAnswers.empty()) {
                    chosen = fileAnswers.front();
                    fileAnswers.pop_front();
                }
                if (chosen) {
                    d.selectFile(*chosen);
                    QMetaObject::invokeMethod(&d, "accept"); // as the Open or Save button does
                } else {
                    d.reject();
                }
            });
        };
        pump.onYield = [this](long n) {
            timers.fireDue();
            if (onYield)
                onYield(n);
            script.at(n);
            if (n >= stopAfter && !controller.state().stopRequested)
                controller.stop();
            IoTester& tester = session.tester();
            if (tester.pollingLoops() > 0 && tester.passes() + 1 >= pollUntil)
                tester.requestPollStop();
        };
        script.giveUp = [this] {
            session.tester().requestPollStop();
            controller.stop();
        };
        window.startUp();
    }

    // Sets the status register so that the given real inputs are on (inputs
    // active high; the port inverts pin 11).
    void setInputs(std::initializer_list<int> on) { port.set(Lpt2 + 1, statusWithInputsOn(on)); }
    std::uint8_t data() const { return port.at(Lpt2); }
    // Lets the polling of the I/O Tester page go on for this many more passes.
    void pollFor(std::uint64_t passes) { pollUntil = session.tester().passes() + passes; }

    QStringList logTexts() const { return logTextsOf(controller.log()); }

    MemoryPort port;
    ManualClock clock;
    ManualTimerService timers;
    CallbackPump pump;
    RecordingSound sound;
    ui::QtDialogs dialogs;
    ui::QtFileDialogs fileDialogs;
    Session session;
    Controller& controller;
    SetupModel& setup;
    ui::MainWindow window;
    std::function<void(long)> onYield;
    long stopAfter = 2000;
    // Polling ends by itself at this many passes in all, so that entering
    // the I/O Tester page returns; see pollFor.
    std::uint64_t pollUntil = 50;
    // What the user does while the scan or the polling yields.
    YieldScript script;
    std::vector<Box> boxes;
    // Scripted answers: the questions' buttons, the file dialogs' paths
    // (nothing: cancelled).
    std::deque<QMessageBox::StandardButton> answers;
    std::deque<std::optional<QString>> fileAnswers;
    std::vector<FileDialogSeen> fileDialogsSeen;
};

} // namespace zendrell::test
