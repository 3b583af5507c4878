// Saving must never cost the user a file already on disk. Each File command
// that writes (Save All, Save Code, Save Event Log) is refused by a read-only
// folder, a read-only file system and a full file system with its own box,
// and leaves every previous file as it was with no temporary file beside it;
// and a process killed at any moment of a save leaves each file whole, either
// as it was or as saved.
//
// The file systems are real ones where the test may mount them: in a child
// process with a mount namespace of its own (root, or an unprivileged user
// namespace), a tmpfs that is full or remounted read-only. Elsewhere a full
// file system is imitated with a file size limit, and the read-only file
// system is not tried.
#include "session/session.h"

#include "support/fake_file_dialogs.h"
#include "support/rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zendrell::test {
namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

bool writeProcFile(const char* path, const QByteArray& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, text.constData(), static_cast<std::size_t>(text.size())) == text.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Gives the calling (child) process mounts nobody else sees: root unshares its
// mount namespace, another user becomes root of a user namespace first.
bool privateMounts()
{
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        const QByteArray uid = QByteArray::number(::geteuid());
        const QByteArray gid = QByteArray::number(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Runs `body` in a child process and returns its wait status; what the child
// writes to the given descriptor comes back in `report`. The child never
// returns into the test runner.
int inChild(const std::function<int(int reportFd)>& body, QByteArray* report = nullptr)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        ::_exit(body(pipeFds[1]));
    }
    ::close(pipeFds[1]);
    QByteArray got;
    char chunk[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        got.append(chunk, n);
    ::close(pipeFds[0]);
    if (report)
        *report = got;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return status;
}

bool canMountPrivately()
{
    static const int status = inChild([](int) { return privateMounts() ? 0 : 1; });
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The files a user has from an earlier save, in the folder the saves go to.
const std::map<QString, QByteArray> PreviousFiles{
    {QStringLiteral("plant.prg"), "[Zendrell]\r\nPort=LPT1\r\nEvent1=the previous save\r\n"},
    {QStringLiteral("plant.cde"), "input 1 out 2\r\n"},
    {QStringLiteral("events.log"), "01/06/2026 12:00:00  Started\r\n"},
    {QStringLiteral("zendrell.ini"), "[Zendrell]\r\nProgram=plant.prg\r\n"},
};

enum class Command { SaveAll, SaveCode, SaveEventLog };
enum class Fault { ReadOnlyFolder, ReadOnlyFileSystem, FullFileSystem };

// A session whose File commands save into `folder`, with a program, code and
// event log that differ from the previous files and are larger than 512 bytes
// each (the size limit that imitates a full disk).
struct SavingSession {
    explicit SavingSession(const QString& folder)
    {
        rig.session.files().setFileDialogs(&fileDialogs);
        rig.session.files().setPlaces({QDir(folder).filePath(QStringLiteral("zendrell.ini")), folder});
        rig.setup.programPath = QDir(folder).filePath(QStringLiteral("plant.prg"));
        rig.setup.messages[1].set(QString(300, u'n'));
        setCode(QStringLiteral("input 2 out 3"));
        for (int i = 0; i < 40; ++i)
            rig.controller.writeStamped(QStringLiteral("message %1 of the run").arg(i), EventLog::DefaultLimit);
        rig.dialogs.boxes.clear();
    }
    void setCode(const QString& rule)
    {
        QStringList lines;
        for (int i = 0; i < 100; ++i)
            lines << rule;
        rig.setup.code.set(lines.join(QStringLiteral("\r\n")));
    }
    void save(Command command, const QString& folder)
    {
        const QString name = command == Command::SaveAll    ? QStringLiteral("plant.prg")
                             : command == Command::SaveCode ? QStringLiteral("plant.cde")
                                                            : QStringLiteral("events.log");
        fileDialogs.answers = {QDir(folder).filePath(name)};
        FileCommands& files = rig.session.files();
        command == Command::SaveAll ? void(files.saveAll()) : command == Command::SaveCode ? files.saveCode() : files.saveEventLog();
    }

    Rig rig;
    FakeFileDialogs fileDialogs;
};

// What a refused save left, as the child saw it: one field per line.
struct Outcome {
    QString boxes;     // box texts, joined by " | "
    QString changed;   // previous files whose bytes changed or that are gone
    QString entries;   // the folder's files
    QString saved;     // ProgramSaved after the command
    QString setupNote; // why the fault could not be arranged, if it could not

    static Outcome parse(const QByteArray& report)
    {
        const QStringList f = QString::fromUtf8(report).split(u'\n');
        Outcome o;
        o.setupNote = f.value(0);
        o.boxes = f.value(1);
        o.changed = f.value(2);
        o.entries = f.value(3);
        o.saved = f.value(4);
        return o;
    }
};

QString expectedBox(Command command, const QString& folder, const QString& reason)
{
    switch (command) {
    case Command::SaveAll:
        return QStringLiteral("Unable to write to %1/plant.prg.").arg(folder);
    case Command::SaveCode:
        return QStringLiteral("Cannot create file \"%1/plant.cde\". %2.").arg(folder, reason);
    case Command::SaveEventLog:
        return QStringLiteral("Cannot create file \"%1/events.log\". %2.").arg(folder, reason);
    }
    return {};
}

// Arranges the fault in this (child) process, with the previous files in
// `folder`; returns what went wrong, or nothing.
QString arrange(Fault fault, const QString& folder, bool mounted)
{
    const QByteArray path = QFile::encodeName(folder);
    if (mounted) {
        const char* options = fault == Fault::FullFileSystem ? "size=64k,mode=0755" : "mode=0755";
        if (!privateMounts() || ::mount("tmpfs", path.constData(), "tmpfs", 0, options) != 0)
            return QStringLiteral("mount failed");
    }
    for (const auto& [name, bytes] : PreviousFiles) {
        if (!writeBytes(QDir(folder).filePath(name), bytes))
            return QStringLiteral("cannot write ") + name;
    }
    switch (fault) {
    case Fault::ReadOnlyFolder:
        ::chmod(path.constData(), 0555);
        // Permissions do not bind the superuser: the save runs as nobody.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            return QStringLiteral("cannot become nobody");
        break;
    case Fault::ReadOnlyFileSystem:
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return QStringLiteral("remount failed");
        break;
    case Fault::FullFileSystem:
        if (mounted) {
            // Every page of the file system taken.
            QFile filler(QDir(folder).filePath(QStringLiteral(".filler")));
            if (!filler.open(QIODevice::WriteOnly))
                return QStringLiteral("no filler");
            const QByteArray block(4096, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
        } else {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 512;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        break;
    }
    return {};
}

class SaveFaultsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder = QDir(dir.path()).absolutePath();
};

TEST_F(SaveFaultsTest, ARefusedSaveShowsItsBoxAndLeavesEveryPreviousFileAsItWas)
{
    const bool mounts = canMountPrivately();
    const struct {
        Fault fault;
        const char* reason;
        bool needsMount;
    } faults[] = {
        {Fault::ReadOnlyFolder, "Permission denied", false},
        {Fault::ReadOnlyFileSystem, "Read-only file system", true},
        {Fault::FullFileSystem, mounts ? "No space left on device" : "File too large", false},
    };
    int tried = 0;
    for (const auto& f : faults) {
        if (f.needsMount && !mounts)
            continue;
        for (Command command : {Command::SaveAll, Command::SaveCode, Command::SaveEventLog}) {
            SCOPED_TRACE(testing::Message() << "fault " << static_cast<int>(f.fault) << ", command "
                                            << static_cast<int>(command));
            QTemporaryDir caseDir;
            const QString at = QDir(caseDir.path()).absolutePath();
            ::chmod(QFile::encodeName(at).constData(), 0755); // for nobody, in the read-only folder
            const bool mounted = mounts && f.fault != Fault::ReadOnlyFolder;
            QByteArray report;
            const int status = inChild(
                [&](int out) {
                    const QString problem = arrange(f.fault, at, mounted);
                    QStringList lines{problem};
                    if (problem.isEmpty()) {
                        SavingSession session(at);
                        session.save(command, at);
                        QStringList changed;
                        for (const auto& [name, bytes] : PreviousFiles) {
                            if (bytesOf(QDir(at).filePath(name)) != bytes)
                                changed << name;
                        }
                        lines << session.rig.dialogs.texts().join(QStringLiteral(" | ")) << changed.join(u',')
                              << QDir(at).entryList(QDir::Files | QDir::Hidden).join(u',')
                              << QString::number(session.rig.setup.programSaved);
                    }
                    const QByteArray bytes = lines.join(u'\n').toUtf8();
                    return ::write(out, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size() ? 0 : 1;
                },
                &report);
            ::chmod(QFile::encodeName(at).constData(), 0700);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            const Outcome o = Outcome::parse(report);
            ASSERT_EQ(o.setupNote.toStdString(), "");
            EXPECT_EQ(o.boxes.toStdString(), expectedBox(command, at, QString::fromLatin1(f.reason)).toStdString());
            EXPECT_EQ(o.changed.toStdString(), "");
            QStringList expectedEntries{"events.log", "plant.cde", "plant.prg", "zendrell.ini"};
            if (mounted && f.fault == Fault::FullFileSystem)
                expectedEntries.prepend(QStringLiteral(".filler"));
            EXPECT_EQ(o.entries.toStdString(), expectedEntries.join(u',').toStdString()) << "no temporary file left";
            EXPECT_EQ(o.saved.toStdString(), "0") << "the edited program still counts as unsaved";
            ++tried;
        }
    }
    EXPECT_GE(tried, 6);
}

// A child saves over and over, alternating two versions of the program, and
// is killed with SIGKILL at a different moment of a save in every round.
// Each file must then hold, byte for byte, one of the versions it can have:
// the previous one or one of the two saved ones.
TEST(SaveKilled, ASaveKilledAtAnyMomentLeavesEachFileWholeOldOrNew)
{
    // In memory where the system has a memory file system: the saves (and
    // their syncs) are short there, so the rounds can be many. The kills
    // spread over a whole save either way.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/zendrell-save-XXXXXX")
                                                                 : QDir::tempPath() + QStringLiteral("/zendrell-save-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString folder = QDir(dir.path()).absolutePath();
    const QStringList names{"plant.prg", "plant.cde", "zendrell.ini"};
    auto putPrevious = [&](const QString& in) {
        for (const QString& name : names)
            ASSERT_TRUE(writeBytes(QDir(in).filePath(name), PreviousFiles.at(name)));
    };
    auto saveVersion = [](SavingSession& s, const QString& in, int round) {
        s.setCode(round % 2 ? QStringLiteral("input 4 out 5") : QStringLiteral("input 2 out 3"));
        s.rig.setup.messages[2].set(round % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
        s.save(Command::SaveAll, in);
    };

    // The versions every file can have, from saves that were not killed. The
    // program file names its folder: the same one as below.
    std::map<QString, std::set<QByteArray>> versions;
    QByteArray codeOfParity[2];
    putPrevious(folder);
    {
        for (const QString& name : names)
            versions[name].insert(bytesOf(QDir(folder).filePath(name)));
        SavingSession session(folder);
        for (int round = 0; round < 4; ++round) {
            saveVersion(session, folder, round);
            for (const QString& name : names)
                versions[name].insert(bytesOf(QDir(folder).filePath(name)));
            codeOfParity[round % 2] = bytesOf(QDir(folder).filePath(QStringLiteral("plant.cde")));
        }
        ASSERT_EQ(session.rig.dialogs.texts(), QStringList());
        // The old one and the two saved ones; the settings file names the same
        // program both times.
        ASSERT_EQ(versions["plant.prg"].size(), 3u);
        ASSERT_EQ(versions["plant.cde"].size(), 3u);
        ASSERT_EQ(versions["zendrell.ini"].size(), 2u);
    }
    putPrevious(folder);

    std::mt19937 random(20260601);
    std::uniform_real_distribution<double> moment(0.0, 1.0);
    int killedBeforeACommit = 0, killedAfterOne = 0;
    constexpr int Rounds = 60;
    for (int round = 0; round < Rounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rlimit noCore{0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            SavingSession session(folder);
            ::close(ready[0]);
            // A first save warms the fresh process up (under a sanitizer its
            // first touches of memory cost more than a save); the second
            // tells how long a save takes here. Then the kill may come.
            saveVersion(session, folder, round);
            const auto begin = std::chrono::steady_clock::now();
            saveVersion(session, folder, round + 1);
            const std::int64_t saveNs = (std::chrono::steady_clock::now() - begin).count();
            if (::write(ready[1], &saveNs, sizeof saveNs) != sizeof saveNs)
                ::_exit(2);
            for (int i = round + 2;; ++i)
                saveVersion(session, folder, i);
        }
        ::close(ready[1]);
        std::int64_t saveNs = 0;
        ASSERT_EQ(::read(ready[0], &saveNs, sizeof saveNs), static_cast<ssize_t>(sizeof saveNs));
        ::close(ready[0]);
        // The moment of the kill, somewhere in the next two saves, is all the
        // wait picks: the outcome is checked the same way whenever it comes.
        const auto killAt = std::chrono::steady_clock::now()
                            + std::chrono::nanoseconds(static_cast<std::int64_t>(moment(random) * 2.0 * static_cast<double>(saveNs)));
        while (std::chrono::steady_clock::now() < killAt) {
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << ": " << status;
        for (const QString& name : names) {
            const QByteArray now = bytesOf(QDir(folder).filePath(name));
            ASSERT_TRUE(versions[name].count(now)) << "round " << round << ": " << name.toStdString()
                                                   << " is torn: " << now.toStdString() << "\nknown:\n" << QByteArrayList(versions[name].begin(), versions[name].end()).join("\n----\n").toStdString();
        }
        // The timed save left the other round's version; a later save, this one's.
        if (bytesOf(QDir(folder).filePath(QStringLiteral("plant.cde"))) == codeOfParity[(round + 1) % 2])
            ++killedBeforeACommit;
        else
            ++killedAfterOne;
    }
    // The kills met the saves at different moments.
    EXPECT_GT(killedBeforeACommit, 0);
    EXPECT_GT(killedAfterOne, 0);

    // A temporary file a killed save leaves behind has a name of its own,
    // which the file dialogs' filters do not offer and no load reads.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (names.contains(name))
            continue;
        EXPECT_FALSE(name.endsWith(QStringLiteral(".prg")) || name.endsWith(QStringLiteral(".cde"))
                     || name.endsWith(QStringLiteral(".log")) || name.endsWith(QStringLiteral(".ini")))
            << name.toStdString();
    }
}

} // namespace
} // namespace zendrell::test
