// A stop signal that comes while output 91 plays its sound to the end: the
// wait ends at once rather than with the sound, and the signal is still there
// for the event loop to answer with the stop procedure.
#include "app/zendrell-run/stop_signals.h"
#include "platform/sound/sound_player.h"
#include "platform/sound/sound_wave.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zendrell {
namespace {

using namespace std::chrono_literals;

// A sound device that plays for ever, and a signal that comes once the sound
// has started.
class EndlessSound final : public SoundBackend {
public:
    explicit EndlessSound(int signal) : signal_(signal) {}
    std::shared_ptr<FinishWait> start(const QString&, QString&) override
    {
        ::raise(signal_);
        return std::make_shared<FinishWait>();
    }
    void stop() override {}

private:
    int signal_;
};

TEST(StopSignals, EachStopSignalEndsASynchronousSoundAtOnce)
{
    QTemporaryDir dir;
    const QString wave = dir.filePath(QStringLiteral("tone.wav"));
    QFile file(wave);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(toneWave(440, 50ms));
    file.close();

    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        // The handlers are the process's: they are installed in a child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            installStopSignals();
            stopSignalsStopTheRun();
            // Were the wait not given up, it would last a minute.
            SoundPlayer sound(std::make_unique<EndlessSound>(signal), {60s, 60s});
            sound.giveUpWaiting = stopSignalPending;
            const auto begin = std::chrono::steady_clock::now();
            sound.playSync(wave);
            if (std::chrono::steady_clock::now() - begin > 10s)
                ::_exit(1);
            ::_exit(takeStopSignal() && !stopSignalPending() ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself: " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: waited for the sound, 2: the signal was lost";
    }
}

} // namespace
} // namespace zendrell
