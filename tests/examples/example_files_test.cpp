// The examples' files: each program file has its code file and its scenario,
// is in the very form Save All writes, and names a sound that can be played.
#include "example_files.h"

#include "files/ini_document.h"
#include "files/program_file.h"
#include "platform/sound/sound_wave.h"
#include "support/rig.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zendrell::test {
namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

TEST(ExampleFiles, EveryProgramFileHasItsCodeFileAndScenarioAndNoScenarioIsLeftOver)
{
    const std::vector<std::string> names = exampleNames();
    EXPECT_GE(names.size(), 6u);
    for (const std::string& name : names) {
        EXPECT_TRUE(QFileInfo(exampleFile(name, ".cde")).isFile()) << name;
        EXPECT_TRUE(QFileInfo(exampleFile(name, ".scenario")).isFile()) << name << " has no scenario";
    }
    for (const QString& scenario : examplesFolder().entryList({QStringLiteral("*.scenario")}, QDir::Files)) {
        EXPECT_TRUE(QFileInfo(examplesFolder().filePath(scenario.chopped(9) + QStringLiteral(".prg"))).isFile())
            << scenario.toStdString() << " has no program file";
    }
}

// Output 91 waits while the sound plays: an example's sound is a wave file
// of a moment, named beside its program file.
TEST(ExampleFiles, SoundsAreShortWaveFilesBesideTheirProgramFile)
{
    int sounds = 0;
    for (const std::string& name : exampleNames()) {
        const QString program = exampleFile(name, ".prg");
        const QString sound =
            IniDocument::parse(QString::fromUtf8(bytesOf(program))).readText(u"Zendrell", u"Sound", {});
        if (sound.isEmpty())
            continue;
        ++sounds;
        SCOPED_TRACE(sound.toStdString());
        EXPECT_TRUE(QFileInfo(sound).isRelative());
        const QString path = soundFileOf(program, sound);
        const auto length = waveDuration(path);
        ASSERT_TRUE(length) << "no wave file the player reads";
        EXPECT_GE(length->count(), 100);
        EXPECT_LE(length->count(), 1000);
        EXPECT_LE(QFileInfo(path).size(), 16 * 1024);
    }
    EXPECT_GE(sounds, 1);
}

class ExampleFile : public ::testing::TestWithParam<std::string> {};

// Loading the program file and saving it again over a copy changes no byte,
// but for the sound file, which loading takes from the program file's folder
// (and the copy lies in another one). The example's date events stand at the
// rig clock's minute, so loading keeps them too.
TEST_P(ExampleFile, IsAsSaveAllWritesIt)
{
    const QString original = exampleFile(GetParam(), ".prg");
    QTemporaryDir dir;
    const QString copy = QDir(dir.path()).absoluteFilePath(QStringLiteral("copy.prg"));
    ASSERT_TRUE(QFile::copy(original, copy));
    const QString code = exampleFile(GetParam(), ".cde");
    ASSERT_TRUE(QFile::copy(code, QDir(dir.path()).filePath(QFileInfo(code).fileName())));

    Rig rig;
    const auto loadError = rig.session.files().readProgram(copy);
    ASSERT_FALSE(loadError) << loadError->toStdString();
    EXPECT_EQ(rig.setup.code.text().toUtf8(), bytesOf(code));
    ASSERT_FALSE(saveProgramFile(copy, rig.setup));

    QByteArray expected = bytesOf(original);
    const QString sound = IniDocument::parse(QString::fromUtf8(expected)).readText(u"Zendrell", u"Sound", {});
    if (!sound.isEmpty())
        expected.replace("\r\nSound=" + sound.toUtf8() + "\r\n",
                         "\r\nSound=" + QDir(dir.path()).absoluteFilePath(sound).toUtf8() + "\r\n");
    EXPECT_EQ(bytesOf(copy).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleFile, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace zendrell::test
