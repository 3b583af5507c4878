/*
 * Writes small port maps into a temporary folder and checks what loading them gives: the path
 * used, the ports, the errors and the failed flag. Without an explicit path the places are tried
 * in order and the first file found is used alone; an explicit path replaces the list. A bad line
 * leaves the load usable, while a file that group or others may write, a folder, or a missing
 * explicit file makes it fail.
 */
#include "platform/port/port_map_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zendrell;

namespace {

// The mode is set by chmod after writing, because the umask would take bits such as the group
// write of 0664 from a newly created file.
QString write(const QString& path, const QByteArray& text, mode_t mode = 0644)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    ::chmod(QFile::encodeName(path).constData(), mode);
    return path;
}

} // namespace

TEST(PortMapFile, TheUsersMapComesBeforeTheMachinesAndAnExplicitOneBeforeBoth)
{
    QTemporaryDir tmp;
    const QStringList places = portMapPlaces(tmp.path() + "/config");
    EXPECT_EQ(places, QStringList({tmp.path() + "/config/zendrell/ports.conf", "/etc/zendrell/ports.conf"}));
    const QStringList mine{tmp.path() + "/user.conf", tmp.path() + "/machine.conf"};

    // None there: no map, nothing wrong.
    PortMapLoad none = loadPortMap(std::nullopt, mine);
    EXPECT_TRUE(none.path.isEmpty());
    EXPECT_FALSE(none.failed);
    EXPECT_TRUE(none.map.empty());

    write(mine[1], "[LPT1]\nbackend = parport\n");
    EXPECT_EQ(loadPortMap(std::nullopt, mine).map.ports.size(), 1u);
    // Two ports here against one in the machine's file: the size 2 shows that the files are not
    // merged, which would give 3.
    write(mine[0], "[LPT2]\nbackend = parport\n[956]\nbackend = parport\n");
    PortMapLoad user = loadPortMap(std::nullopt, mine);
    EXPECT_EQ(user.path, mine[0]);
    EXPECT_EQ(user.map.ports.size(), 2u);

    const QString given = write(tmp.path() + "/given.conf", "[888]\nbackend = parport\nfoo\n[LPT9]\n");
    PortMapLoad explicitMap = loadPortMap(given, mine);
    EXPECT_EQ(explicitMap.path, given);
    ASSERT_EQ(explicitMap.map.ports.size(), 1u);
    EXPECT_EQ(explicitMap.map.ports[0].error, given + ":3: expected 'key = value'");
    EXPECT_EQ(explicitMap.errors, QStringList{given + ":4: 'LPT9' is not a port: give LPT1, LPT2 or an address"});
    EXPECT_FALSE(explicitMap.failed);

    // An explicit file must be there: the places are not looked at then.
    PortMapLoad missing = loadPortMap(tmp.path() + "/nope.conf", mine);
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.errors, QStringList{"cannot read the port map " + tmp.path() + "/nope.conf: No such file or directory"});
    EXPECT_TRUE(missing.map.empty());
}

// Whoever may write the map decides what the outputs drive.
TEST(PortMapFile, AMapOthersMayWriteIsRefused)
{
    QTemporaryDir tmp;
    // One mode adds write for the group, the other for the rest; either alone is enough.
    for (const mode_t mode : {0664, 0646}) {
        const QString path = write(tmp.path() + "/ports.conf", "[LPT1]\nbackend = parport\n", mode);
        PortMapLoad load = loadPortMap(std::nullopt, {path});
        EXPECT_TRUE(load.failed);
        EXPECT_TRUE(load.map.empty());
        EXPECT_EQ(load.errors, QStringList{"the port map " + path + " can be written by others: chmod go-w " + path});
    }
    PortMapLoad folder = loadPortMap(tmp.path(), {});
    EXPECT_TRUE(folder.failed);
    EXPECT_EQ(folder.errors, QStringList{"the port map " + tmp.path() + " is no regular file"});
}
