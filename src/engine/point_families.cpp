// The virtual point families behind outputs 21-24, 31-34, 41-44, 51-55 and 91.
#include "controller.h"
#include "number_text.h"

#include <QFileInfo>

namespace zendrell {

// Acts on changes only: a rule that drives the timer on at every scan starts it once, because
// timerRunning turns the repeats away until an off drive clears it.
void Controller::timerEntry(int k, bool value)
{
    const auto i = static_cast<std::size_t>(k);
    IntervalTimer& timer = *timers_[i];
    if (value) {
        if (state_.timerRunning[i])
            return;
        state_.timerRunning[i] = true;
        // An animation still marked as playing goes to Still first, so that setting Playing below
        // is a change of state and not a repeat.
        if (timerAnimation(k) == TimerAnimation::Playing)
            setTimerAnimation(k, TimerAnimation::Still);
        // A negative preset counts as 0: "-5" gives an interval of 0.
        timer.setInterval(std::max(0, toIntegerOrThrow(form_.timerPresets[i].text())));
        timer.setEnabled(true);
        setTimerAnimation(k, TimerAnimation::Playing);
    } else {
        state_.timerRunning[i] = false;
        state_.timerDone[i] = false;
        timer.setInterval(0);
        timer.setEnabled(false);
        setTimerAnimation(k, TimerAnimation::Still);
    }
}

// Counts switch-ons, not scans: on, on, off, on adds 2. Switching off only re-arms the edge; the
// count and the done flag stay.
void Controller::countEntry(int k, bool value)
{
    const auto i = static_cast<std::size_t>(k);
    if (!value) {
        state_.countOutputOn[i] = false;
        return;
    }
    if (state_.countOutputOn[i])
        return;
    state_.countOutputOn[i] = true;
    if (state_.counterValue[i] < state_.counterPreset[i])
        ++state_.counterValue[i];
    form_.counterDisplays[i].set(QString::number(state_.counterValue[i]));
    // With a preset of 3 the third switch-on gives 3 >= 3 and later ones leave the count at 3.
    // With a preset of 0 the first switch-on sets done without counting.
    state_.counterDone[i] = state_.counterValue[i] >= state_.counterPreset[i];
}

// Clearing countOutputOn too makes a counter output that is still on count as a fresh switch-on at
// its next drive.
void Controller::resetEntry(int k)
{
    const auto i = static_cast<std::size_t>(k);
    state_.countOutputOn[i] = false;
    state_.counterDone[i] = false;
    state_.counterValue[i] = 0;
    form_.counterDisplays[i].set(QStringLiteral("0"));
}

// `n` is the point number itself: it indexes the flags directly, while the texts count from 1, so
// point 51 logs message 1.
void Controller::messageEntry(int n, bool value)
{
    auto& logged = state_.messageLogged[static_cast<std::size_t>(n)];
    if (!value) {
        logged = false;
        return;
    }
    if (logged)
        return;
    log_.put(stamped(form_.messages[static_cast<std::size_t>(n - 50)].text()));
    logged = true;
    log_.raise(EventLog::DefaultLimit);
}

void Controller::soundFileBrowsed(const QString& chosen)
{
    if (!chosen.isEmpty())
        form_.soundFile.set(chosen);
    // Confirmed or cancelled, what the field holds now is the sound.
    state_.soundPath = form_.soundFile.text();
}

// Leaves soundPlayed alone, so a test neither uses up nor re-arms the rule's one play per
// switch-on.
void Controller::testPlay()
{
    services_.sound.playAsync(state_.soundPath);
}

void Controller::soundEntry(bool value)
{
    if (!value) {
        state_.soundPlayed = false;
        return;
    }
    if (state_.soundPlayed)
        return;
    // The whole path goes to the player, however long it is.
    const QString path = state_.soundPath;
    const QFileInfo info(path);
    // A folder or a missing file gets the fallback text in the log; the player is called with the
    // path either way.
    const bool exists = !path.isEmpty() && info.isFile();
    log_.put(stamped(exists ? info.fileName() : QStringLiteral("Wave File Played")));
    services_.sound.playSync(path);
    state_.soundPlayed = true;
    log_.raise(EventLog::DefaultLimit);
}

} // namespace zendrell
