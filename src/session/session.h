#pragma once

#include "calendar/calendar_editor.h"
#include "calendar/event_schedule.h"
#include "engine/controller.h"
#include "file_commands.h"
#include "setup/setup_model.h"
#include "start_up.h"
#include "tester/io_tester.h"
#include "tester/port_menu.h"
#include "window_commands.h"

#include <functional>

namespace zendrell {

// Everything one controller works on: the set-up model, the calendar's
// schedule and editor, the controller, and the commands of the window. The
// window and the headless runner each build one over their host services.
//
// The window edits the fields (fields()) and calls commands; it reads the
// rest (setup(), controller().state()) and never writes it.
class Session {
public:
    explicit Session(Services services);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The start-up sequence (start_up.h): the defaults, the settings file and
    // the program file it names (or the defaults of a new program), the port,
    // the first commit of the output byte. A step that fails shows its
    // message in the "Zendrell" box and ends the sequence there; returns
    // whether every step was done.
    bool startUp(const StartUpOptions& options = {});

    Controller& controller() { return controller_; }
    const Controller& controller() const { return controller_; }
    const SetupModel& setup() const { return setup_; }
    SetupFields& fields() { return setup_; }
    CalendarEditor& calendar() { return calendar_; }
    EventSchedule& schedule() { return schedule_; }
    IoTester& tester() { return tester_; }
    const IoTester& tester() const { return tester_; }
    PortMenu& portMenu() { return portMenu_; }
    FileCommands& files() { return files_; }
    WindowCommands& window() { return window_; }
    // For the core's own commands and the tests: the set-up model to write.
    SetupModel& setupModel() { return setup_; }

private:
    SetupModel setup_;
    EventSchedule schedule_;
    Controller controller_;
    CalendarEditor calendar_;
    IoTester tester_;
    PortMenu portMenu_;
    FileCommands files_;
    WindowCommands window_;
};

} // namespace zendrell
