#pragma once

#include "calendar/calendar_editor.h"
#include "calendar/event_schedule.h"
#include "engine/controller.h"
#include "setup/setup_model.h"
#include "tester/io_tester.h"
#include "tester/port_menu.h"
#include "window_commands.h"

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

    // The start-up sequence: the controller's defaults with the label
    // colours, the port, the first commit of the output byte, the tester's
    // captions, the Port menu's marks and notice, and the first page. A step that meets a text that does not
    // convert ends the controller's part there with the "Zendrell" error box;
    // returns whether every step was done.
    bool startUp();

    Controller& controller() { return controller_; }
    const Controller& controller() const { return controller_; }
    const SetupModel& setup() const { return setup_; }
    SetupFields& fields() { return setup_; }
    CalendarEditor& calendar() { return calendar_; }
    EventSchedule& schedule() { return schedule_; }
    IoTester& tester() { return tester_; }
    const IoTester& tester() const { return tester_; }
    PortMenu& portMenu() { return portMenu_; }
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
    WindowCommands window_;
};

} // namespace zendrell
