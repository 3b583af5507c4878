#pragma once

namespace zendrell {

// The pages, in the order of their tabs.
enum class Page { Controller, ProgramCode, LabelsEvents, TimersCounters, DailyEvents, Dates, IoTester, QuickHelp };

// What the bottom row shows.
struct BottomRow {
    bool run = true;
    bool stop = true;
    bool clearLog = true;
    bool help = false; // the "?" panel
    bool fileLabel = false;
    bool operator==(const BottomRow&) const = default;
};

// The bottom row after the user has changed to `page`; what a page does not
// mention keeps the state it had.
constexpr BottomRow bottomRowAfter(Page page, BottomRow row)
{
    if (page != Page::Controller) {
        row.run = false;
        row.clearLog = false;
    }
    if (page != Page::IoTester)
        row.help = false;
    switch (page) {
    case Page::IoTester:
        row.help = true;
        row.stop = false;
        row.fileLabel = false;
        break;
    case Page::ProgramCode:
        row.stop = true;
        row.fileLabel = true;
        break;
    case Page::Controller:
        row.run = true;
        row.stop = true;
        row.clearLog = true;
        row.fileLabel = false;
        break;
    case Page::LabelsEvents:
    case Page::TimersCounters:
        row.fileLabel = true;
        break;
    case Page::DailyEvents:
    case Page::Dates:
    case Page::QuickHelp:
        break;
    }
    return row;
}

} // namespace zendrell
