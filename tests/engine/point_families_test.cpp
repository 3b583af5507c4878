/*
 * Runs short rule programs to check the timers, counters, messages, sound and flasher, and then
 * how preset fields are tidied when left. A hook called at each yield plays the outside world: it
 * switches inputs, changes texts and, where time matters, moves the manual clock. Because the
 * clock moves only there, yield numbers serve as exact times. The hook has to be in place before
 * the run starts, and the results are read from the data register, log, dialogs and displays.
 */
#include "support/rig.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

// Every yield is one millisecond of the manual clock; `inputsAt` switches the
// real inputs at chosen milliseconds; returns the first millisecond at which
// the data register satisfied `when`, or -1.
struct Timeline {
    Rig rig;
    // Keyed by yield number, which equals the milliseconds since the run began. An entry replaces
    // the whole set of active inputs, so an empty list switches them all off.
    std::map<long, std::vector<int>> inputsAt;
    std::function<bool(std::uint8_t)> when;
    long firstSeen = -1;

    void run(const QString& code, long ms)
    {
        // Takes over the rig's yield hook, so a hook set before this call is lost. The rules go on
        // only after the hook returns, so the register tested at yield n is what the steps before
        // it left.
        rig.onYield = [this](long n) {
            rig.clock.advance(1);
            if (auto it = inputsAt.find(n); it != inputsAt.end())
                rig.setInputs(it->second);
            // The first match is kept. Later ones are ignored even if the condition fails and
            // holds again.
            if (firstSeen < 0 && when && when(rig.data()))
                firstSeen = n;
        };
        rig.run(code, ms);
    }
};

} // namespace

TEST(Timers, OnDelayComesOnAfterThePreset)
{
    Timeline t;
    t.inputsAt = {{100, {1}}};
    t.when = [](std::uint8_t d) { return (d & 2) != 0; };
    t.run(QStringLiteral("input 1 out 21\ninput 21 out 2"), 3000);
    // Output 21 is driven on within the first scan after 100 ms.
    EXPECT_GE(t.firstSeen, 1100);
    // The upper bound allows up to one scan until the first line sees the input and starts the
    // timer, and up to one more until the second line sees it done.
    EXPECT_LE(t.firstSeen, 1140); // within two scans of 19 yields
    EXPECT_EQ(t.rig.controller.timerAnimation(1), TimerAnimation::Still); // stopped, still shown
}

TEST(Timers, ShortPulseNeverTimesOutAndRestartsAfresh)
{
    Timeline t;
    // The first pulse lasts 500 ms, half the delay. If the timer kept that time, the second pulse
    // would complete it at 1500 ms; a fresh start at 1000 ms gives 2000 ms.
    t.inputsAt = {{100, {1}}, {600, {}}, {1000, {1}}};
    t.when = [](std::uint8_t d) { return (d & 2) != 0; };
    t.run(QStringLiteral("input 1 out 21\ninput 21 out 2"), 3000);
    EXPECT_GE(t.firstSeen, 2000);
    EXPECT_LE(t.firstSeen, 2040); // within two scans of 19 yields
}

TEST(Timers, PresetZeroNeverTimesOut)
{
    Timeline t;
    // Zero switches a timer off for good, even with its output driven in every scan. A counter
    // treats zero the other way and is done at its first switch-on.
    t.rig.setup.timerPresets[1].set(QStringLiteral("0"));
    t.when = [](std::uint8_t d) { return (d & 2) != 0; };
    t.run(QStringLiteral("out 21\ninput 21 out 2"), 5000);
    EXPECT_EQ(t.firstSeen, -1);
}

TEST(Timers, UnreadablePresetAbandonsTheRunWhenTheTimerStarts)
{
    Rig rig;
    // The letter o makes the text unreadable, which shows up only when the rule starts timer 3.
    // The run then ends through the usual stop, with its log line and the run control enabled
    // again.
    rig.setup.timerPresets[3].set(QStringLiteral("1o0"));
    rig.run(QStringLiteral("out 23"));
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("'1o0' is not a valid integer value."));
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Stopped"}));
    EXPECT_TRUE(rig.controller.controls().runEnabled);
    EXPECT_EQ(rig.controller.timerAnimation(3), TimerAnimation::Hidden); // it never ran
}

TEST(Counters, CountSwitchOnsUpToThePreset)
{
    Rig rig;
    auto& c = rig.controller;
    rig.setup.counterPresets[1].set(QStringLiteral("3"));
    QStringList shown;
    c.counters().display(1).watch([&] { shown << c.counters().display(1).text(); });
    std::map<long, bool> pulses;
    // Input 1 goes on at yields 100, 200, 300, 400 and 500, and off 50 yields after each. The
    // samples at 240 and 340 lie either side of the third switch-on, and the last two pulses show
    // that the count stops at the preset.
    for (int i = 0; i < 5; ++i) {
        pulses[100 + i * 100] = true;
        pulses[150 + i * 100] = false;
    }
    // Both start as the opposite of what is expected, so a sample that is never taken fails the
    // test.
    bool outAtThird = false, outBeforeThird = true;
    rig.onYield = [&](long n) {
        if (auto it = pulses.find(n); it != pulses.end())
            it->second ? rig.setInputs({1}) : rig.setInputs({});
        if (n == 240)
            outBeforeThird = rig.data() & 2;
        if (n == 340)
            outAtThird = rig.data() & 2;
    };
    rig.run(QStringLiteral("input 1 out 31\ninput 31 out 2"), 1000);
    EXPECT_EQ(shown, QStringList({"0", "1", "2", "3"})); // Clear shows 0, then the counts; stays at 3
    EXPECT_FALSE(outBeforeThird);
    EXPECT_TRUE(outAtThird);
}

TEST(Counters, PresetZeroIsReachedAtTheFirstSwitchOn)
{
    Rig rig;
    rig.run(QStringLiteral("input 31 out 2\nout 31\ninput 31 out 3"), 200);
    EXPECT_EQ(rig.data(), 2 | 4); // the first line sees it from the second scan on
    // The counter is done although its value is still 0, since the count does not go past the
    // preset.
    EXPECT_EQ(rig.controller.counters().value(1), 0);
}

TEST(Counters, ResetOnEveryTrueDriveAndForgetsTheCountOutput)
{
    for (bool resetFirst : {false, true}) {
        Rig rig;
        rig.setup.counterPresets[1].set(QStringLiteral("5"));
        rig.setInputs({1, 2});
        // Both inputs stay on, so a scan resets and counts. The reset also forgets that 31 was on,
        // which makes the next drive a new switch-on: reset first ends at 1, count first at 0.
        // Without the forgetting, the reset-first order would fall to 0 from the second scan on.
        rig.run(resetFirst ? QStringLiteral("input 2 out 41\ninput 1 out 31") : QStringLiteral("input 1 out 31\ninput 2 out 41"), 300);
        EXPECT_EQ(rig.controller.counters().display(1).text(), resetFirst ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

TEST(Messages, LoggedOncePerSwitchOnWithTheTextOfThatMoment)
{
    Rig rig;
    rig.setup.messages[1].set(QStringLiteral("Door open"));
    // Input 1 stays on over several scans from yield 100 but logs once. The new text is set while
    // it is off, so it appears only at the switch-on after yield 300.
    rig.onYield = [&](long n) {
        if (n == 100)
            rig.setInputs({1});
        if (n == 200)
            rig.setInputs({});
        if (n == 250)
            rig.setup.messages[1].set(QStringLiteral("Again"));
        if (n == 300)
            rig.setInputs({1});
    };
    // Message 53 is empty: its line is the time stamp and two blanks.
    rig.run(QStringLiteral("input 1 out 51\nout 53"), 500);
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "", "Door open", "Again", "Stopped"}));
    EXPECT_TRUE(rig.logLines()[1].endsWith(QStringLiteral("  ")));
}

TEST(Messages, TwoDrivesPerScanLogEveryScan)
{
    Rig rig;
    rig.setup.messages[2].set(QStringLiteral("tick"));
    rig.run(QStringLiteral("out 52\nnot out 52\nout 52"), 60);
    // "not out 52" reads input 52 (0) and drives nothing, so only the first switch-on logs.
    EXPECT_EQ(rig.logTexts().count(QStringLiteral("tick")), 1);

    Rig both;
    both.setup.messages[2].set(QStringLiteral("tick"));
    both.setInputs({1});
    // With input 1 on, the second line drives 52 off, so the first line switches it on afresh in
    // each scan and logs again.
    both.run(QStringLiteral("out 52\nnot input 1 out 52"), 100);
    EXPECT_GE(both.logTexts().count(QStringLiteral("tick")), 3);
}

TEST(Sound, PlaysOncePerSwitchOnAndLogsTheFileName)
{
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("bell.wav"));
    QFile f(wav);
    // The file has to exist for its name to be logged, but it can be empty because the player is a
    // fake.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    Rig rig;
    rig.controller.soundFileBrowsed(wav);
    int cursorWhilePlaying = -1;
    // The hook runs at both plays and the second value stays. By then three lines are written,
    // Started and two of bell.wav, and the cursor is still one behind.
    rig.sound.whilePlaying = [&] { cursorWhilePlaying = rig.controller.log().cursor(); };
    rig.onYield = [&](long n) {
        if (n == 100)
            rig.setInputs({1});
        if (n == 200)
            rig.setInputs({});
        if (n == 300)
            rig.setInputs({1});
    };
    rig.run(QStringLiteral("input 1 out 91"), 400);
    EXPECT_EQ(rig.sound.played, QStringList({wav, wav}));
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "bell.wav", "bell.wav", "Stopped"}));
    EXPECT_EQ(cursorWhilePlaying, 2); // the line is written before playing, the cursor raised after

    // A run stopped while 91 was on plays again only after 91 has been off.
    rig.run(QStringLiteral("out 91"), 100);
    EXPECT_EQ(rig.sound.played.size(), 2);
}

TEST(Sound, MissingFileLogsWaveFilePlayed)
{
    Rig rig;
    rig.controller.soundFileBrowsed(QStringLiteral("/nonexistent/") + QString(300, QLatin1Char('x')) + QStringLiteral(".wav"));
    // The player is still handed the path of a missing file; only the log text falls back to the
    // general one.
    rig.run(QStringLiteral("out 91"), 50);
    EXPECT_EQ(rig.logTexts(), QStringList({"Started", "Wave File Played", "Stopped"}));

    Rig folder; // a folder is no sound file
    folder.controller.soundFileBrowsed(QDir::tempPath());
    folder.run(QStringLiteral("out 91"), 50);
    EXPECT_EQ(folder.logTexts(), QStringList({"Started", "Wave File Played", "Stopped"}));
    ASSERT_EQ(rig.sound.played.size(), 1);
    EXPECT_EQ(rig.sound.played[0].size(), 13 + 300 + 4); // the whole path, never cut
}

TEST(Flasher, OffForTheFirstPeriodThenAlternates)
{
    for (const auto& [period, expected] : std::vector<std::pair<const char*, std::vector<bool>>>{
             {"500", {false, true, false, true}}, {"0", {false, false, false, false}}}) {
        Timeline t;
        t.rig.setup.flash.set(QString::fromLatin1(period));
        std::vector<bool> seen;
        t.when = [&](std::uint8_t) { return false; };
        t.rig.onYield = nullptr;
        t.rig.onYield = [&](long n) {
            t.rig.clock.advance(1);
            // Samples fall in the middle of each half-second, at 250, 750, 1250 and 1750 ms. The
            // run ends at 2100 ms, before a fifth. With period 0 the flasher stays off in all
            // four.
            if (n % 500 == 250)
                seen.push_back(t.rig.data() & 1);
        };
        // Runs on the rig itself, because the timeline's own run would replace the hook set above.
        t.rig.run(QStringLiteral("input 99 out 1"), 2100);
        EXPECT_EQ(seen, expected) << period;
        EXPECT_FALSE(t.rig.controller.flasherTimer().isEnabled());
    }
}

TEST(Presets, LeaveRuleAndClickStops)
{
    Rig rig;
    auto& c = rig.controller;
    Field& f = rig.setup.timerPresets[1];
    const struct {
        const char* in;
        // Empty text becomes 0 and a value above 65535 is cut back to it, while a valid number
        // keeps its text, leading zeros included.
        const char* out;
    } cases[] = {{"", "0"}, {"70000", "65535"}, {"65535", "65535"}, {"00012", "00012"}};
    for (const auto& k : cases) {
        f.set(QString::fromLatin1(k.in));
        c.presetLeft(f);
        EXPECT_EQ(f.text(), QString::fromLatin1(k.out)) << k.in;
    }
    f.set(QStringLiteral("abc"));
    // Unreadable text is reported but left in the field, so the user can correct it.
    c.presetLeft(f);
    EXPECT_EQ(f.text(), QStringLiteral("abc"));
    ASSERT_EQ(rig.dialogs.boxes.size(), 1u);
    EXPECT_EQ(rig.dialogs.boxes[0].text, QStringLiteral("'abc' is not a valid integer value."));

    rig.setup.programSaved = true;
    f.set(QStringLiteral("5"));
    // Setting a field's text is enough to mark the program as unsaved.
    EXPECT_FALSE(rig.setup.programSaved);
    c.presetClicked();
    EXPECT_EQ(rig.logTexts(), QStringList({"Stopped"}));
}
