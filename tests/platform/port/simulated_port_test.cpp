/*
 * Exercises a parallel port whose data, status and control registers are the bytes 0, 1 and 2 of a
 * file. Tests act as other processes by changing that file, its folder or its lock file with plain
 * system calls, then look at both the registers and the bytes. Lost or replaced files are mostly
 * noticed by a timed check, which runs inside a register access: a test advances the manual clock
 * by kCheckIntervalMs and then calls in() or out(). When the file can't be used, the registers go
 * on in memory and failure() tells why.
 */
#include "support/manual_clock.h"
#include "platform/port/simulated_port.h"

#include <QTemporaryDir>
#include <array>
#include <memory>
#include <functional>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The decimal number becomes part of the file name, here port-632.
constexpr std::uint16_t kBase = 632;

// A private folder in a temporary place, and what other processes do to it.
struct PortFiles {

    QTemporaryDir tmp;
    ManualClock clock;
    // Must stay below tmp, whose path it reads: members are initialised in the order of
    // declaration. The folder does not exist yet, so the port makes it, unless a test makes it
    // first in a wrong state.
    SimulatedPortPlace place{tmp.path() + QStringLiteral("/zendrell"), ::geteuid()};

    std::string folder() const { return place.folder.toStdString(); }
    std::string file() const { return place.fileFor(kBase).toStdString(); }
    std::string lockFile() const { return place.lockFileFor(kBase).toStdString(); }

    // Gives an empty result for a missing file as well as for an empty one. The buffer is larger
    // than the three registers, so a file that has grown shows up as a longer result. Links are
    // followed: for a linked file these are the target's bytes.
    Bytes fileBytes() const
    {
        Bytes bytes(16);
        const int fd = ::open(file().c_str(), O_RDONLY);
        if (fd < 0)
            return {};
        const ssize_t n = ::read(fd, bytes.data(), bytes.size());
        ::close(fd);
        bytes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return bytes;
    }
    // What another process (zendrell-port, a second window) does to the file.
    void pokeFile(int offset, std::uint8_t value) const
    {
        // Without O_CREAT a missing file is an error here and is not made by accident. A failed
        // ASSERT leaves only this helper, not the test that called it.
        const int fd = ::open(file().c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, &value, 1, offset), 1);
        ::close(fd);
    }
    void makeFile(const Bytes& bytes, mode_t mode) const
    {
        ::mkdir(folder().c_str(), 0700);
        // The mkdir before this may fail because the folder is there already, which does no harm.
        // The wanted mode is set by fchmod below, as the umask has no say in that.
        const int fd = ::open(file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::fchmod(fd, mode);
        ::close(fd);
    }
    static mode_t modeOf(const std::string& path)
    {
        // lstat looks at a link itself and not at its target; the mask then drops the file type
        // and keeps the permission bits.
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }
};

// Inherits the files so that tests can use the members directly; PortFiles stays a plain struct
// because the refusal test makes a new one for each case.
class SimulatedPortTest : public ::testing::Test, public PortFiles {};

TEST(SimulatedPortPlace, StandardFolderFollowsXdgRuntimeDir)
{
    EXPECT_EQ(SimulatedPortPlace::standardFolder("/run/user/1000", 1000), "/run/user/1000/zendrell");
    EXPECT_EQ(SimulatedPortPlace::standardFolder(nullptr, 1000), "/tmp/zendrell-1000");
    EXPECT_EQ(SimulatedPortPlace::standardFolder("", 42), "/tmp/zendrell-42");
    // A relative value would follow the current folder: it counts as unset.
    EXPECT_EQ(SimulatedPortPlace::standardFolder("run/user/1000", 1000), "/tmp/zendrell-1000");
    EXPECT_EQ(SimulatedPortPlace::standardFolder(".", 7), "/tmp/zendrell-7");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((SimulatedPortPlace{"/run/user/7/zendrell", 7}.fileFor(888)), "/run/user/7/zendrell/port-888");
    EXPECT_EQ((SimulatedPortPlace{"/tmp/zendrell-7", 7}.fileFor(0xD010)), "/tmp/zendrell-7/port-53264");
}

TEST_F(SimulatedPortTest, NewFileHasAllPinsLowAndPrivateModes)
{
    SimulatedPort port(kBase, place, clock);
    EXPECT_FALSE(port.failing()) << port.failure().toStdString();
    EXPECT_TRUE(port.usesFile());
    EXPECT_EQ(port.path().toStdString(), file());
    // All pins low is not all bits zero: pin 11 is inverted in bit 7 of the status register, so
    // its low level reads as 0x80.
    EXPECT_EQ(fileBytes(), (Bytes{0, 0x80, 0}));
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(file()), 0600u);
    EXPECT_EQ(port.in(StatusRegister), 0x80);
}

TEST_F(SimulatedPortTest, RegistersAreTheFileBytesBothWays)
{
    SimulatedPort port(kBase, place, clock);
    port.out(DataRegister, 0x5A);
    port.out(ControlRegister, 0x0C);
    EXPECT_EQ(fileBytes(), (Bytes{0x5A, 0x80, 0x0C}));

    // The clock does not move here: a changed byte is seen at the very next read, without waiting
    // for a check.
    pokeFile(StatusRegister, 0x18);
    EXPECT_EQ(port.in(StatusRegister), 0x18);
    pokeFile(DataRegister, 0x33);
    EXPECT_EQ(port.in(DataRegister), 0x33);
}

TEST_F(SimulatedPortTest, AWatcherOfTheFileHearsOfEachChangeAndOnlyOfChanges)
{
    SimulatedPort port(kBase, place, clock);
    port.out(DataRegister, 0x01);
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, file().c_str(), IN_MODIFY), 0);
    // Events on a watched file carry no name, so each one is exactly sizeof(inotify_event) bytes
    // and the division counts them. The descriptor does not block: once the queue is empty read
    // gives -1 and the loop ends. inotify merges equal unread events, so the count tells none from
    // some but not how many writes there were.
    const auto modifications = [&] {
        int n = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;)
            n += static_cast<int>(got / static_cast<ssize_t>(sizeof(inotify_event)));
        return n;
    };
    for (int i = 0; i < 5; ++i)
        port.out(DataRegister, 0x01);
    EXPECT_EQ(modifications(), 0) << "the file held that byte already";
    // A store through a memory mapping raises no IN_MODIFY, so a change has to reach the file by a
    // system call for watchers to hear of it.
    port.out(DataRegister, 0x02);
    EXPECT_EQ(modifications(), 1);
    EXPECT_EQ(fileBytes(), (Bytes{0x02, 0x80, 0}));
    // Another writer's byte is put right at the next write, even of the same value.
    pokeFile(DataRegister, 0x40);
    port.out(DataRegister, 0x02);
    EXPECT_EQ(fileBytes(), (Bytes{0x02, 0x80, 0}));
    ::close(watch);
}

TEST_F(SimulatedPortTest, ExistingFileIsTakenAsItIs)
{
    makeFile({7, 0x18, 3}, 0600);
    SimulatedPort port(kBase, place, clock);
    EXPECT_FALSE(port.failing());
    EXPECT_EQ(port.in(DataRegister), 7);
    EXPECT_EQ(port.in(StatusRegister), 0x18);
    EXPECT_EQ(port.in(ControlRegister), 3);
    EXPECT_EQ(fileBytes(), (Bytes{7, 0x18, 3}));
}

TEST_F(SimulatedPortTest, SettingPinsAppliesPin11Inversion)
{
    SimulatedPort port(kBase, place, clock);
    // Pin 15 is bit 3: 0x80 | 0x08 = 0x88. Raising pin 11 then clears bit 7 and leaves 0x08, and
    // lowering pin 15 leaves 0.
    EXPECT_TRUE(port.setPinLevel(15, true));
    EXPECT_EQ(fileBytes()[1], 0x88);
    EXPECT_TRUE(port.setPinLevel(11, true));
    EXPECT_EQ(fileBytes()[1], 0x08);
    EXPECT_TRUE(port.setPinLevel(15, false));
    EXPECT_EQ(fileBytes()[1], 0x00);
    // Pin 14 is a control output, not a status input, so the call is refused and the byte stays.
    EXPECT_FALSE(port.setPinLevel(14, true));
    EXPECT_EQ(fileBytes()[1], 0x00);
}

// Places and files that someone else could drive are refused, not used.
TEST_F(SimulatedPortTest, RefusesFoldersAndFilesOthersCouldReach)
{
    // Each case arranges one fault and keeps the rest in order, so that the expected text names
    // the only possible reason.
    const struct {
        const char* what;
        // Takes the files by reference because a case may also change the place: the foreign
        // folder is made by expecting another owner, as giving a folder away needs root.
        std::function<void(PortFiles&)> arrange;
        const char* failureHas;
    } cases[] = {
        {"folder open to others", [](PortFiles& t) { ::mkdir(t.folder().c_str(), 0700); ::chmod(t.folder().c_str(), 0755); },
         "open to other users (mode 0755"},
        {"folder of another user", [](PortFiles& t) { ::mkdir(t.folder().c_str(), 0700); t.place.owner = ::geteuid() + 1; },
         "belongs to another user"},
        {"folder is a link", [](PortFiles& t) {
             const std::string real = t.tmp.path().toStdString() + "/elsewhere";
             ::mkdir(real.c_str(), 0700);
             ASSERT_EQ(::symlink(real.c_str(), t.folder().c_str()), 0);
         },
         "not a folder"},
        {"file open to others", [](PortFiles& t) { t.makeFile({1, 2, 3}, 0644); }, "open to other users (mode 0644"},
        {"file is a link", [](PortFiles& t) {
             ::mkdir(t.folder().c_str(), 0700);
             // The target is a private file in a private folder, so only the link itself can be
             // the reason for the refusal.
             const std::string target = t.folder() + "/target";
             ::close(::open(target.c_str(), O_WRONLY | O_CREAT, 0600));
             ASSERT_EQ(::symlink(target.c_str(), t.file().c_str()), 0);
         },
         "is a symbolic link, which is never followed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PortFiles t;
        c.arrange(t);
        // Taken after the case is arranged. Where there is no file this is empty, and the
        // comparison at the end then also proves that none was made; for the linked file it guards
        // the target.
        const Bytes before = t.fileBytes();
        SimulatedPort port(kBase, t.place, t.clock);
        EXPECT_TRUE(port.failing());
        EXPECT_FALSE(port.usesFile());
        EXPECT_TRUE(port.failure().contains(QString::fromLatin1(c.failureHas))) << port.failure().toStdString();
        // The registers still work, in memory, and nothing reached the file.
        port.out(DataRegister, 0x42);
        EXPECT_EQ(port.in(DataRegister), 0x42);
        // Memory starts with all pins low. A refused file is not even read: the one open to others
        // holds 2 in this byte.
        EXPECT_EQ(port.in(StatusRegister), 0x80);
        EXPECT_EQ(t.fileBytes(), before);
    }
}

TEST_F(SimulatedPortTest, DeletedFileComesBackAtTheNextCheckWithTheCurrentRegisters)
{
    SimulatedPort port(kBase, place, clock);
    port.out(DataRegister, 9);
    pokeFile(StatusRegister, 0x18);
    EXPECT_EQ(port.in(StatusRegister), 0x18);

    ASSERT_EQ(::unlink(file().c_str()), 0);
    // One millisecond short of the interval, so this write does not notice that the path is gone.
    clock.advance(SimulatedPort::kCheckIntervalMs - 1);
    port.out(DataRegister, 10);
    EXPECT_EQ(fileBytes(), Bytes{}) << "no stat before the interval has passed";

    clock.advance(1);
    // Now the check is due and makes a new file from the registers: the 11 being written and the
    // pins 0x18 set before the loss, not the 0x80 of a fresh port.
    port.out(DataRegister, 11);
    EXPECT_FALSE(port.failing());
    EXPECT_EQ(fileBytes(), (Bytes{11, 0x18, 0}));
    EXPECT_EQ(modeOf(file()), 0600u);
    pokeFile(StatusRegister, 0x08);
    EXPECT_EQ(port.in(StatusRegister), 0x08) << "the new file is the one in use";
}

TEST_F(SimulatedPortTest, DeletedFolderIsMadeAgain)
{
    SimulatedPort port(kBase, place, clock);
    port.out(DataRegister, 3);
    ASSERT_EQ(::unlink(file().c_str()), 0);
    // The lock file lives in the same folder, and rmdir takes only an empty one.
    ASSERT_EQ(::unlink(lockFile().c_str()), 0);
    ASSERT_EQ(::rmdir(folder().c_str()), 0);
    clock.advance(SimulatedPort::kCheckIntervalMs);
    // A read is enough to run the check and bring folder, lock and file back.
    EXPECT_EQ(port.in(DataRegister), 3);
    EXPECT_EQ(fileBytes(), (Bytes{3, 0x80, 0}));
    EXPECT_EQ(modeOf(folder()), 0700u);
}

TEST_F(SimulatedPortTest, TruncatedFileIsRepairedAndTheRunGoesOn)
{
    // Truncated to nothing, the mapped file is noticed at the access that
    // meets it (no clock movement); shortened, at the next check.
    for (const off_t length : {0, 1}) {
        SCOPED_TRACE(length);
        // The port is made anew in each round and gone at its end, which frees the lock for the
        // next one. The second round starts from the bytes the first one left.
        SimulatedPort port(kBase, place, clock);
        port.out(DataRegister, 5);
        pokeFile(StatusRegister, 0x28);
        EXPECT_EQ(port.in(StatusRegister), 0x28);
        // At length 0 no page of the mapping is backed by the file and touching it raises SIGBUS;
        // at length 1 the page remains and the lost bytes read as zero, so nothing is raised. In
        // both rounds the pins must come back as 0x28, which the port has read just before.
        ASSERT_EQ(::truncate(file().c_str(), length), 0);

        if (length == 0) {
            EXPECT_EQ(port.in(StatusRegister), 0x28);
        } else {
            clock.advance(SimulatedPort::kCheckIntervalMs);
            port.in(DataRegister);
        }
        EXPECT_FALSE(port.failing());
        EXPECT_EQ(fileBytes(), (Bytes{5, 0x28, 0}));
        port.out(DataRegister, 6);
        pokeFile(StatusRegister, 0x30);
        EXPECT_EQ(fileBytes(), (Bytes{6, 0x30, 0})) << "the file is in use again";
        EXPECT_EQ(port.in(StatusRegister), 0x30);
    }
}

TEST_F(SimulatedPortTest, ReplacedFileIsAdoptedWithOurOutputs)
{
    SimulatedPort port(kBase, place, clock);
    port.out(DataRegister, 0x81);
    // Another process replaces the file (deleted, then made anew with a pin up).
    ASSERT_EQ(::unlink(file().c_str()), 0);
    // The two sides are merged by direction: the data byte 0 gives way to our output 0x81, while
    // the status byte 0x88 is kept as input.
    makeFile({0, 0x88, 0}, 0600);
    clock.advance(SimulatedPort::kCheckIntervalMs);
    EXPECT_EQ(port.in(StatusRegister), 0x88);
    EXPECT_EQ(fileBytes(), (Bytes{0x81, 0x88, 0}));
}

TEST_F(SimulatedPortTest, AFailureIsOneEpisodeUntilTheFileIsUsableAgain)
{
    SimulatedPort port(kBase, place, clock);
    int changes = 0;
    port.healthChanged = [&] { ++changes; };
    port.out(DataRegister, 6);

    ASSERT_EQ(::unlink(file().c_str()), 0);
    ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
    // Five checks fail in a row, yet healthChanged is called once. The values written go from 6 to
    // 10, and the last of them is what the file gets after recovery.
    for (int i = 0; i < 5; ++i) {
        clock.advance(SimulatedPort::kCheckIntervalMs);
        port.out(DataRegister, static_cast<std::uint8_t>(6 + i));
        EXPECT_EQ(port.in(DataRegister), 6 + i);
    }
    EXPECT_TRUE(port.failing());
    EXPECT_TRUE(port.failure().contains(u"mode 0777")) << port.failure().toStdString();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(fileBytes(), Bytes{}) << "nothing written into a folder others can reach";

    ASSERT_EQ(::chmod(folder().c_str(), 0700), 0);
    clock.advance(SimulatedPort::kCheckIntervalMs);
    EXPECT_EQ(port.in(DataRegister), 10);
    EXPECT_FALSE(port.failing());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(fileBytes(), (Bytes{10, 0x80, 0}));
}

// A controller holds its port alone, as a real port is claimed: a second one
// is told who has it and writes nothing, and takes the port over once the
// first has let it go. Pin drivers work beside it.
TEST_F(SimulatedPortTest, ASecondControllerIsToldThePortIsInUse)
{
    // Held by pointer so that it can be destroyed halfway, which lets the port go.
    auto first = std::make_unique<SimulatedPort>(kBase, place, clock);
    first->out(DataRegister, 1);
    EXPECT_FALSE(first->failing());

    SimulatedPort second(kBase, place, clock);
    EXPECT_TRUE(second.failing());
    EXPECT_FALSE(second.usesFile());
    // Both controllers live in this process, so the holder named is the test itself. The lock must
    // therefore hold between two objects of one process, which a classic fcntl record lock does
    // not do.
    EXPECT_EQ(second.failure(), QStringLiteral("%1 is in use by process %2").arg(place.fileFor(kBase)).arg(::getpid()));
    pokeFile(StatusRegister, 0x88);
    for (int scan = 0; scan < 3; ++scan) {
        second.out(DataRegister, 2);
        EXPECT_EQ(second.in(DataRegister), 2) << "its registers live in memory";
        EXPECT_EQ(second.in(StatusRegister), 0x80);
        clock.advance(SimulatedPort::kCheckIntervalMs);
    }
    EXPECT_TRUE(second.failing());
    EXPECT_EQ(fileBytes(), (Bytes{1, 0x88, 0})) << "nothing of the second reached the file";

    // zendrell-port drives the pins beside the controller.
    SimulatedPort tool(kBase, place, clock, SimulatedPort::Role::PinDriver);
    EXPECT_FALSE(tool.failing());
    // Pin 13 is bit 4: 0x88 | 0x10 = 0x98, seen by the first controller without a clock step.
    EXPECT_TRUE(tool.setPinLevel(13, true));
    EXPECT_EQ(first->in(StatusRegister), 0x98);
    EXPECT_EQ(fileBytes().size(), 3u) << "the file keeps its three bytes";

    first.reset();
    clock.advance(SimulatedPort::kCheckIntervalMs);
    // The takeover happens in this access, as the check is due. The output 3 is written and the
    // pins 0x98 are taken from the file.
    second.out(DataRegister, 3);
    EXPECT_FALSE(second.failing()) << second.failure().toStdString();
    EXPECT_TRUE(second.usesFile());
    EXPECT_EQ(fileBytes(), (Bytes{3, 0x98, 0}));
}

TEST_F(SimulatedPortTest, ADeletedLockFileIsTakenAgain)
{
    SimulatedPort port(kBase, place, clock);
    // A lock on a deleted file no longer keeps out anyone who makes a new one under the same name,
    // so the port has to take the new file at its check, before the second controller comes.
    ASSERT_EQ(::unlink(lockFile().c_str()), 0);
    clock.advance(SimulatedPort::kCheckIntervalMs);
    port.out(DataRegister, 4);
    EXPECT_FALSE(port.failing());
    EXPECT_EQ(modeOf(lockFile()), 0600u);

    SimulatedPort second(kBase, place, clock);
    EXPECT_TRUE(second.failing()) << "the new lock file holds the port as the old one did";
    EXPECT_EQ(fileBytes(), (Bytes{4, 0x80, 0}));
}

} // namespace
} // namespace zendrell
