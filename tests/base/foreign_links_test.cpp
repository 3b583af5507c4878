// The links a writer follows: its own or root's, in folders no one else can
// change. Another user is played by lchown where the test is root, and
// otherwise by asking for a writer other than the links' owner.
#include "base/foreign_links.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {
namespace {

constexpr uid_t Nobody = 65534;

// A temporary folder tree for one test. Names are relative to tmp, and the tree is removed when
// the test ends.
struct Folder {
    QTemporaryDir tmp;
    QString at(const QString& name) const { return tmp.filePath(name); }
    QByteArray bytes(const QString& name) const { return QFile::encodeName(at(name)); }
    void mkdir(const QString& name, mode_t mode) const
    {
        ASSERT_EQ(::mkdir(bytes(name).constData(), 0700), 0);
        // The umask cuts the mode given to mkdir: under 022 a 0777 folder would come out as 0755
        // and no longer be writable by others. chmod sets the exact bits, sticky and setgid
        // included.
        ASSERT_EQ(::chmod(bytes(name).constData(), mode), 0);
    }
    void link(const QString& target, const QString& name) const
    {
        // The target is stored as text and need not exist; "victim" is never created, so the links
        // to it dangle.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), bytes(name).constData()), 0);
    }
};

TEST(ForeignLinks, OwnLinksInOwnFoldersAreFollowed)
{
    Folder f;
    f.mkdir("own", 0700);
    f.mkdir("sticky", 01777);
    f.link(f.at("victim"), "own/link");
    f.link(f.at("victim"), "sticky/link");
    f.link(f.at("own"), "dirlink");
    // Covers paths with nothing there yet, a link as the last part and a link in the middle. In
    // "sticky" others may write, but the sticky bit keeps them from replacing the link.
    for (const char* path : {"plain", "own/link", "sticky/link", "dirlink/new", "missing/deeper/file"})
        EXPECT_EQ(foreignLinkOnPath(f.at(path)), std::nullopt) << path;
}

TEST(ForeignLinks, ALinkInAFolderOthersCanWriteIsRefused)
{
    Folder f;
    f.mkdir("shared", 0777);
    // Write access for the group alone is enough to refuse a link here.
    f.mkdir("group", 02775);
    f.link(f.at("victim"), "shared/link");
    f.link(f.at("victim"), "group/link");
    f.link(f.at("shared"), "via");
    for (const char* path : {"shared/link", "group/link"}) {
        EXPECT_EQ(foreignLinkOnPath(f.at(path)),
                  QStringLiteral("Not written through the symbolic link %1: others can write its folder")
                      .arg(f.at(path)));
    }
    // The message names shared/link, not via/link: the folder judged is the one reached after
    // following "via", which is itself an acceptable link.
    EXPECT_EQ(foreignLinkOnPath(f.at("via/link")),
              QStringLiteral("Not written through the symbolic link %1: others can write its folder")
                  .arg(f.at("shared/link")))
        << "found where the way leads";
    EXPECT_EQ(foreignLinkOnPath(f.at("shared/file")), std::nullopt) << "no link on the way";
}

TEST(ForeignLinks, ALinkOfAnotherUserIsRefusedEvenInAStickyFolder)
{
    Folder f;
    f.mkdir("sticky", 01777);
    f.mkdir("own", 0700);
    f.link(f.at("victim"), "sticky/planted");
    f.link(f.at("own"), "planteddir");
    uid_t writer = ::geteuid();
    if (writer == 0) {
        // lchown changes the link itself, where chown would follow it to its target.
        ASSERT_EQ(::lchown(f.bytes("sticky/planted").constData(), Nobody, Nobody), 0);
        ASSERT_EQ(::lchown(f.bytes("planteddir").constData(), Nobody, Nobody), 0);
    } else {
        writer = ::geteuid() + 1; // the links are then another user's
    }
    EXPECT_EQ(foreignLinkOnPath(f.at("sticky/planted"), writer),
              QStringLiteral("Not written through the symbolic link %1: it belongs to another user")
                  .arg(f.at("sticky/planted")));
    // Here the refused link is a folder in the middle of the path, and the message names that link
    // rather than the file asked for.
    EXPECT_EQ(foreignLinkOnPath(f.at("planteddir/file"), writer),
              QStringLiteral("Not written through the symbolic link %1: it belongs to another user")
                  .arg(f.at("planteddir")));
}

TEST(ForeignLinks, ALoopIsRefused)
{
    // Both links are the writer's own in a private folder, so only the loop can cause the refusal.
    Folder f;
    f.link(f.at("b"), "a");
    f.link(f.at("a"), "b");
    EXPECT_EQ(foreignLinkOnPath(f.at("a")), QStringLiteral("Too many levels of symbolic links"));
}

} // namespace
} // namespace zendrell
