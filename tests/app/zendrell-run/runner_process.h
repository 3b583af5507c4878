#pragma once

// zendrell-run as a process for the tests: started with its simulated ports in
// a folder of the test's, its standard output and error on pipes. The test
// target defines ZENDRELL_RUN_PATH, the runner's path.
#include <QByteArray>
#include <QByteArrayList>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zendrell::test {

// Makes a blocking call of a test give up (EINTR) after some seconds, so
// that a runner that hangs fails the test instead of hanging it.
class Deadline {
public:
    explicit Deadline(unsigned seconds)
    {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, &previous_);
        ::alarm(seconds);
    }
    ~Deadline()
    {
        ::alarm(0);
        ::sigaction(SIGALRM, &previous_, nullptr);
    }

private:
    struct sigaction previous_ {};
};

// One zendrell-run with its standard output and error on pipes, its simulated
// ports under `runtimeDir`. With `errorIsJournal`, JOURNAL_STREAM names its
// standard error, as systemd sets it when standard error is the journal.
class Runner {
public:
    Runner(const QByteArrayList& args, const QByteArray& runtimeDir, const QByteArray& workDir,
           const QByteArrayList& extraEnvironment = {}, const QByteArray& executable = ZENDRELL_RUN_PATH,
           bool errorIsJournal = false)
    {
        int out[2], err[2];
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        QByteArrayList environment = extraEnvironment;
        if (errorIsJournal) {
            struct stat st {};
            EXPECT_EQ(::fstat(err[1], &st), 0);
            environment << "JOURNAL_STREAM=" + QByteArray::number(static_cast<qulonglong>(st.st_dev)) + ':'
                               + QByteArray::number(static_cast<qulonglong>(st.st_ino));
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addchdir_np(&actions, workDir.constData());

        QByteArrayList argBytes{executable};
        argBytes += args;
        std::vector<char*> argv;
        for (QByteArray& a : argBytes)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        QByteArrayList envBytes{"XDG_RUNTIME_DIR=" + runtimeDir};
        envBytes += environment;
        for (char** e = environ; *e; ++e) {
            const QByteArray variable(*e);
            const QByteArray name = variable.left(variable.indexOf('=') + 1);
            // The test's own values win.
            bool overridden = name == "XDG_RUNTIME_DIR=" || name == "JOURNAL_STREAM=";
            for (const QByteArray& given : environment)
                overridden = overridden || given.startsWith(name);
            if (!overridden)
                envBytes << variable;
        }
        std::vector<char*> envp;
        for (QByteArray& e : envBytes)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        EXPECT_EQ(::posix_spawn(&pid_, executable.constData(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Runner()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    pid_t pid() const { return pid_; }

    // Its standard output loses its reader, as when `| head` has ended.
    void closeOutput()
    {
        ::close(out_);
        out_ = -1;
    }

    // Reads standard output (or error) until it holds `text` (so many times);
    // false when the stream ends first or the deadline passes.
    bool outputHas(const QByteArray& text, qsizetype times = 1) { return readUntil(out_, output, text, times); }
    bool errorHas(const QByteArray& text) { return readUntil(err_, errors, text); }

    // Waits for the runner to end; its exit status, or -1 when it did not
    // exit by itself (killed by a signal, or the deadline passed).
    int exitStatus()
    {
        int status = 0;
        if (::waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        readUntil(out_, output, {});
        readUntil(err_, errors, {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QByteArray output;
    QByteArray errors;

private:
    static bool readUntil(int fd, QByteArray& buffer, const QByteArray& text, qsizetype times = 1)
    {
        while (text.isEmpty() || buffer.count(text) < times) {
            char chunk[4096];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0)
                return false;
            buffer.append(chunk, n);
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

} // namespace zendrell::test
