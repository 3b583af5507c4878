// The simulated port's register file tampered with while a controller runs on
// it: replaced by a symbolic link or a hard link to a file outside the port
// folder, by a file of another user, or given away or opened to others in
// place. The run goes on with its registers in memory, nothing outside the
// port folder (nor the file that is not ours) is written, and the status line
// and the event log say what is wrong; once the path is free again the file
// is made anew with the current registers.
#include "support/fake_parport_system.h"
#include "support/manual_clock.h"
#include "platform/port/linux_port.h"
#include "platform/port/simulated_port.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {
namespace {

QByteArray bytesAt(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void makeFile(const std::string& path, const QByteArray& bytes, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
    ::fchmod(fd, mode);
    ::close(fd);
}

struct Tampering {
    const char* what;
    bool needsRoot; // giving a file to another user
    // Does it to the register file; `outside` is a path beside the port folder.
    std::function<void(const std::string& file, const std::string& outside)> act;
    // The failure the status line ends with; %1 is the register file.
    const char* failure;
};

TEST(PortFileTampering, TheRunGoesOnWritesNothingElsewhereAndTheStatusLineSaysWhy)
{
    const QByteArray outsideBytes("abc");
    const Tampering cases[] = {
        {"a symbolic link to a file outside", false,
         [&](const std::string& file, const std::string& outside) {
             makeFile(outside, outsideBytes, 0600);
             ASSERT_EQ(::unlink(file.c_str()), 0);
             ASSERT_EQ(::symlink(outside.c_str(), file.c_str()), 0);
         },
         "cannot use %1: it is a symbolic link, which is never followed"},
        {"a symbolic link to nothing yet", false,
         [](const std::string& file, const std::string& outside) {
             ASSERT_EQ(::unlink(file.c_str()), 0);
             ASSERT_EQ(::symlink(outside.c_str(), file.c_str()), 0);
         },
         "cannot use %1: it is a symbolic link, which is never followed"},
        {"a hard link to a file outside", false,
         [&](const std::string& file, const std::string& outside) {
             makeFile(outside, outsideBytes, 0600);
             ASSERT_EQ(::unlink(file.c_str()), 0);
             ASSERT_EQ(::link(outside.c_str(), file.c_str()), 0);
         },
         "cannot use %1: it has another name (a hard link)"},
        {"a file of another user put in its place", true,
         [&](const std::string& file, const std::string&) {
             const std::string other = file + ".other";
             makeFile(other, outsideBytes, 0600);
             ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
             ASSERT_EQ(::rename(other.c_str(), file.c_str()), 0);
         },
         "cannot use %1: it belongs to another user"},
        {"given to another user in place", true,
         [](const std::string& file, const std::string&) { ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0); },
         "cannot use %1: it belongs to another user"},
        {"opened to others in place", false,
         [](const std::string& file, const std::string&) { ASSERT_EQ(::chmod(file.c_str(), 0666), 0); },
         "cannot use %1: it is open to other users (mode 0666, must be 0600)"},
    };
    const bool root = ::geteuid() == 0;
    int tried = 0;
    for (const Tampering& c : cases) {
        if (c.needsRoot && !root)
            continue; // only the superuser can give a file away
        SCOPED_TRACE(c.what);
        ++tried;
        QTemporaryDir tmp;
        ManualClock clock;
        FakeParportSystem noPorts;
        const SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
        const std::string file = place.fileFor(632).toStdString();
        const std::string outside = tmp.path().toStdString() + "/outside";
        LinuxPort port(clock, noPorts, place);
        QStringList statusLines, faults;
        port.onStatusChanged = [&](const PortStatus&) { statusLines << port.statusLine(); };
        port.onFault = [&](const QString& line) { faults << line; };
        port.selectBase(632);
        const QString normal = QStringLiteral("Port 632 (0x278): simulated port %1 (no parallel port with this address)")
                                   .arg(place.fileFor(632));
        ASSERT_EQ(statusLines, QStringList{normal});
        port.portOut(632, 0x5A);

        c.act(file, outside);
        const QByteArray outsideBefore = bytesAt(outside);
        const QByteArray fileBefore = bytesAt(file);
        // A run: a scan's accesses, and the checks of four quarter seconds.
        for (int check = 0; check < 4; ++check) {
            clock.advance(SimulatedPort::kCheckIntervalMs);
            for (int access = 0; access < 10; ++access) {
                const auto value = static_cast<std::uint8_t>(check * 16 + access);
                port.portOut(632, value);
                EXPECT_EQ(port.portIn(632), value) << "the registers go on in memory";
                EXPECT_EQ(port.portIn(633), 0x80);
            }
        }
        const QString failure = QString::fromLatin1(c.failure).arg(place.fileFor(632));
        EXPECT_EQ(statusLines, (QStringList{normal, normal + QStringLiteral(" - FAILING: ") + failure}));
        EXPECT_EQ(faults, QStringList{QStringLiteral("Port 632 failing: ") + failure});
        EXPECT_EQ(bytesAt(outside), outsideBefore) << "nothing written outside the port folder";
        EXPECT_EQ(bytesAt(file), fileBefore) << "nothing written to a file that is not ours";

        // The path made free: the file comes back with the registers of now.
        ASSERT_EQ(::unlink(file.c_str()), 0);
        clock.advance(SimulatedPort::kCheckIntervalMs);
        port.portOut(632, 0x77);
        EXPECT_EQ(statusLines.size(), 3);
        EXPECT_EQ(statusLines.value(2), normal);
        EXPECT_EQ(bytesAt(file), QByteArray("\x77\x80\x00", 3));
        EXPECT_EQ(bytesAt(outside), outsideBefore);
    }
    EXPECT_GE(tried, 4);
}

// A failure that goes on for another reason is told again: the status line
// always says what is wrong now.
TEST(PortFileTampering, AFailureThatChangesItsReasonIsToldAgain)
{
    QTemporaryDir tmp;
    ManualClock clock;
    FakeParportSystem noPorts;
    const SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};
    const std::string file = place.fileFor(632).toStdString();
    LinuxPort port(clock, noPorts, place);
    QStringList faults;
    port.onFault = [&](const QString& line) { faults << line; };
    port.selectBase(632);

    ASSERT_EQ(::unlink(file.c_str()), 0);
    ASSERT_EQ(::symlink("/nowhere", file.c_str()), 0);
    clock.advance(SimulatedPort::kCheckIntervalMs);
    port.portOut(632, 1);
    ASSERT_EQ(::unlink(file.c_str()), 0);
    makeFile(file, "abc", 0644);
    for (int check = 0; check < 3; ++check) {
        clock.advance(SimulatedPort::kCheckIntervalMs);
        port.portOut(632, 2);
    }
    const QString path = place.fileFor(632);
    EXPECT_EQ(faults, (QStringList{QStringLiteral("Port 632 failing: cannot use %1: it is a symbolic link, which is never followed").arg(path),
                                   QStringLiteral("Port 632 failing: cannot use %1: it is open to other users (mode 0644, must be 0600)").arg(path)}));
    EXPECT_TRUE(port.statusLine().endsWith(QStringLiteral("FAILING: cannot use %1: it is open to other users (mode 0644, must be 0600)").arg(path)))
        << port.statusLine().toStdString();
    EXPECT_EQ(bytesAt(file), QByteArray("abc"));
}

} // namespace
} // namespace zendrell
