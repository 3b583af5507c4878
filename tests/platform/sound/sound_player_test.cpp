/*
 * Drives SoundPlayer with a backend that makes no sound but logs its stop and start calls, so a
 * test can compare their exact order. The backend decides how a playback ends: a thread reports
 * it, nobody does, or nothing starts at all. Log and threads belong to the fixture and outlive the
 * player, which lets a test look at the stop made by the player's own end. The remaining checks
 * time the calls: a lower bound shows that a wait took place, an upper bound that it ended for the
 * expected reason.
 */
#include "platform/sound/sound_player.h"

#include "platform/sound/sound_wave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace zendrell {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// How the fake library ends a playback; NotStarted: no sound device.
enum class Ends { Never, FromItsThread, NotStarted };

// Written by the backend through a reference, so it must outlive the player that owns that
// backend. Destroying the threads joins them.
struct Calls {
    QStringList log; // "stop" or "start:<path>"
    std::vector<std::jthread> threads;
};

class FakeBackend final : public SoundBackend {
public:
    FakeBackend(Calls& calls, Ends ends) : calls_(calls), ends_(ends) {}
    // A device that comes and goes: the ends of the plays, in turn.
    FakeBackend(Calls& calls, std::vector<Ends> script) : calls_(calls), ends_(Ends::Never), script_(std::move(script)) {}

    // With a script, a call takes the next end from its front; once the script is used up, the
    // last one taken stays in force. Without one, the end given to the constructor holds for all
    // calls.
    std::shared_ptr<FinishWait> start(const QString& path, QString& failure) override
    {
        calls_.log << QStringLiteral("start:") + path;
        if (!script_.empty()) {
            ends_ = script_.front();
            script_.erase(script_.begin());
        }
        // A null result says that nothing started, and the reason in failure ends up in the line
        // given to onTrouble.
        if (ends_ == Ends::NotStarted) {
            failure = QStringLiteral("no sound card found");
            return nullptr;
        }
        auto done = std::make_shared<FinishWait>();
        // The thread holds its own share of done, so finish() has a live object even if the player
        // has already dropped its share. For Never, done is returned but nobody finishes it.
        if (ends_ == Ends::FromItsThread)
            calls_.threads.emplace_back([done] { done->finish(); });
        return done;
    }
    // Leaves a pending FinishWait unfinished, so a wait for Never ends by the player's own limit
    // or by giveUpWaiting.
    void stop() override { calls_.log << QStringLiteral("stop"); }

private:
    Calls& calls_;
    Ends ends_;
    std::vector<Ends> script_;
};

class SoundPlayerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        // QFile creates no folders, and the long path below needs two. The file is flushed and
        // closed when it goes out of scope, so the bytes are in place once the path is returned.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString wave50() { return writeFile(QStringLiteral("beep.wav"), toneWave(660, 50ms)); }

    std::unique_ptr<SoundPlayer> player(Ends ends, SoundPlayer::Timing timing)
    {
        return std::make_unique<SoundPlayer>(std::make_unique<FakeBackend>(calls, ends), timing);
    }

    // Runs `f` and returns how long it took.
    template <typename F>
    static Steady::duration timed(F f)
    {
        const auto begin = Steady::now();
        f();
        return Steady::now() - begin;
    }

    QTemporaryDir dir;
    Calls calls;
};

// First the margin added to a wave file's length, then the limit for the default sound. Both
// exceed the 5 s bounds below, so a wait that runs to its limit fails the test.
const SoundPlayer::Timing Patient{10s, 10s};

// An empty path, a missing file and a folder fall back to the default sound, which the backend
// sees as an empty path. A file that exists but is no complete wave file starts nothing.
TEST_F(SoundPlayerTest, EachPathPlaysTheRightThing)
{
    const QString wave = wave50();
    // Folder names of 100 characters: the path runs far past 127 characters.
    const QString deep = writeFile(QString(100, u'a') + u'/' + QString(100, u'b') + u'/' + QString(100, u'c') + QStringLiteral(".wav"),
                                   toneWave(660, 50ms));
    ASSERT_GT(deep.size(), 300);
    const QString text = writeFile(QStringLiteral("notes.wav"), "input 1 out 91\n");
    // 30 bytes end inside the 44-byte header, before any sample.
    const QString broken = writeFile(QStringLiteral("broken.wav"), toneWave(660, 50ms).left(30));

    struct Case {
        QString path;
        QString played; // null: nothing starts
    };
    // QStringLiteral("") is empty but not null and stands for the default sound; QString() is null
    // and means no start is logged.
    const std::vector<Case> cases{
        {wave, wave},
        {deep, deep},
        {QString(), QStringLiteral("")},
        {dir.filePath(QStringLiteral("missing.wav")), QStringLiteral("")},
        {dir.path(), QStringLiteral("")},
        {deep + QStringLiteral(".gone"), QStringLiteral("")},
        {text, QString()},
        {broken, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (bool sync : {true, false}) {
            calls.log.clear();
            {
                // The inner scope ends the player before the log is compared, so its last stop is
                // included.
                const auto sound = player(Ends::FromItsThread, Patient);
                sync ? sound->playSync(c.path) : sound->playAsync(c.path);
            }
            QStringList expected{QStringLiteral("stop")};
            if (!c.played.isNull())
                expected << QStringLiteral("start:") + c.played;
            expected << QStringLiteral("stop"); // the player's end stops its sound
            EXPECT_EQ(calls.log, expected);
        }
    }
}

// The log has no second stop: the sound ended by itself, and the player is still alive when the
// log is read.
TEST_F(SoundPlayerTest, ASyncPlayReturnsWhenTheLibraryReportsTheEnd)
{
    const QString wave = wave50();
    const auto sound = player(Ends::FromItsThread, Patient);
    EXPECT_LT(timed([&] { sound->playSync(wave); }), 5s);
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("stop"), QStringLiteral("start:") + wave}));
}

// The wave lasts 50 ms and the margin is 30 ms, so the wait is at least 80 ms. The last stop comes
// from giving up, as the player still exists here.
TEST_F(SoundPlayerTest, AnEndThatNeverComesIsGivenUpAfterTheLengthAndTheMarginThenStopped)
{
    const QString wave = wave50();
    const auto sound = player(Ends::Never, {30ms, 10s});
    const auto waited = timed([&] { sound->playSync(wave); });
    EXPECT_GE(waited, 80ms);
    EXPECT_LT(waited, 2s);
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("stop"), QStringLiteral("start:") + wave, QStringLiteral("stop")}));
}

TEST_F(SoundPlayerTest, AHeaderClaimingHoursWaitsOnlyForTheBytesTheFileHolds)
{
    QByteArray wave = toneWave(660, 50ms);
    // Bytes 40 to 43 hold the size of the data chunk. The file still has 50 ms of sound, so the
    // wait stays at 50 + 30 = 80 ms.
    wave.replace(40, 4, QByteArray("\xff\xff\xff\xff", 4));
    const QString path = writeFile(QStringLiteral("liar.wav"), wave);
    const auto sound = player(Ends::Never, {30ms, 10s});
    const auto waited = timed([&] { sound->playSync(path); });
    EXPECT_GE(waited, 80ms);
    EXPECT_LT(waited, 2s);
}

// The 10 s margin must not be added here: 40 ms is the whole wait.
TEST_F(SoundPlayerTest, TheDefaultSoundIsWaitedForAtMostItsOwnLimit)
{
    const auto sound = player(Ends::Never, {10s, 40ms});
    const auto waited = timed([&] { sound->playSync(QString()); });
    EXPECT_GE(waited, 40ms);
    EXPECT_LT(waited, 2s);
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("stop"), QStringLiteral("start:"), QStringLiteral("stop")}));
}

TEST_F(SoundPlayerTest, NothingStartedMeansNoWait)
{
    const QString wave = wave50();
    const auto sound = player(Ends::NotStarted, Patient);
    EXPECT_LT(timed([&] { sound->playSync(wave); }), 5s);
    EXPECT_LT(timed([&] { sound->playSync(QString()); }), 5s);
}

// The second play logs its stop before its start, which ends the first sound, whose end was never
// reported.
TEST_F(SoundPlayerTest, AnAsyncPlayReturnsAtOnceAndTheNextSoundStopsIt)
{
    const QString wave = wave50();
    const auto sound = player(Ends::Never, Patient);
    EXPECT_LT(timed([&] { sound->playAsync(wave); }), 5s);
    EXPECT_LT(timed([&] { sound->playAsync(QString()); }), 5s);
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("stop"), QStringLiteral("start:") + wave, QStringLiteral("stop"),
                                      QStringLiteral("start:")}));
}

// No sound device, then one, then none again, with a file that is no wave
// file between: the user hears of the trouble once per spell, however many
// sounds fail in it, and nothing waits.
TEST_F(SoundPlayerTest, FailingSoundsAreToldOncePerSpell)
{
    const QString wave = wave50();
    const QString text = writeFile(QStringLiteral("notes.wav"), "input 1 out 91\n");
    // Five ends for five starts: the two plays of the text file are turned down before the backend
    // is asked and use up none.
    SoundPlayer sound(std::make_unique<FakeBackend>(calls, std::vector<Ends>{Ends::NotStarted, Ends::NotStarted, Ends::NotStarted,
                                                                               Ends::FromItsThread, Ends::NotStarted}),
                      Patient);
    QStringList told;
    sound.onTrouble = [&](const QString& line) { told << line; };
    const auto waited = timed([&] {
        sound.playSync(wave);
        sound.playAsync(QString());
        sound.playSync(text); // no wave file: still the same spell
        sound.playSync(wave);
    });
    EXPECT_EQ(told, QStringList{QStringLiteral("Sound failing: no sound card found")});
    // The fourth end lets this one play, which closes the spell. The text file then opens a new
    // one with its own reason, and the missing device after it adds no line.
    sound.playSync(wave); // plays
    sound.playSync(text);
    sound.playSync(wave);
    EXPECT_EQ(told, (QStringList{QStringLiteral("Sound failing: no sound card found"),
                                 QStringLiteral("Sound failing: cannot play %1: not a PCM wave file").arg(text)}));
    EXPECT_LT(waited, 5s);
}

// With limits of 60 s, only the callback can end this wait within 10 s. It is asked repeatedly
// during the wait, and not again after its first yes, hence exactly 3.
TEST_F(SoundPlayerTest, ASyncPlayGivesUpWhenToldAndStopsTheSound)
{
    const QString wave = wave50();
    const auto sound = player(Ends::Never, {60s, 60s});
    int asked = 0;
    sound->giveUpWaiting = [&] { return ++asked == 3; };
    EXPECT_LT(timed([&] { sound->playSync(wave); }), 10s);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(calls.log, (QStringList{QStringLiteral("stop"), QStringLiteral("start:") + wave, QStringLiteral("stop")}));
}

} // namespace
} // namespace zendrell
