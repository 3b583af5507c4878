#include "platform/sound/canberra_sound.h"

#include "platform/sound/sound_wave.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

namespace zendrell {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// Against the real library: on a machine without a sound device (the build
// servers) every play must fail quietly and at once; with one, the sounds
// below are short. Either way nothing waits long and nothing is printed.
class CanberraSoundTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

TEST_F(CanberraSoundTest, EveryKindOfPathReturnsPromptlyAndPrintsNothing)
{
    const QString wave = writeFile(QStringLiteral("beep.wav"), toneWave(660, 50ms));
    QByteArray big = toneWave(660, 50ms);
    big.replace(40, 4, QByteArray("\xff\xff\xff\xff", 4)); // claims hours of sound
    const QStringList paths{
        wave,
        writeFile(QStringLiteral("liar.wav"), big),
        writeFile(QStringLiteral("notes.wav"), "input 1 out 91\n"),
        writeFile(QStringLiteral("empty.wav"), QByteArray()),
        QString(),
        dir.filePath(QStringLiteral("missing.wav")),
        dir.filePath(QString(300, u'x') + QStringLiteral(".wav")),
        dir.path(),
    };
    CanberraSound sound;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        testing::internal::CaptureStdout();
        auto begin = Steady::now();
        sound.playSync(path);
        EXPECT_LT(Steady::now() - begin, 3s);
        begin = Steady::now();
        sound.playAsync(path);
        EXPECT_LT(Steady::now() - begin, 1s);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST_F(CanberraSoundTest, AFileThatVanishesWhilePlayingHarmsNothing)
{
    const QString wave = writeFile(QStringLiteral("beep.wav"), toneWave(660, 50ms));
    const auto begin = Steady::now();
    {
        CanberraSound sound;
        sound.playAsync(wave);
        ASSERT_TRUE(QFile::remove(wave));
        sound.playSync(wave); // now missing: the default sound
        sound.playAsync(wave);
    } // ends with a sound possibly still playing
    EXPECT_LT(Steady::now() - begin, 8s);
}

} // namespace
} // namespace zendrell
