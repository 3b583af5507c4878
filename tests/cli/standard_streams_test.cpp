#include "cli/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zendrell {
namespace {

bool isDevNull(int fd, int accessMode)
{
    struct stat st {};
    const int flags = ::fcntl(fd, F_GETFL);
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3) && flags != -1
           && (flags & O_ACCMODE) == accessMode;
}

// In a child, whose standard streams the test may close: each closed one
// becomes /dev/null (read for input, write for the others), one left open is
// kept, and the next file opened gets a number above 2.
TEST(StandardStreams, ClosedOnesBecomeDevNullAndOpenOnesAreKept)
{
    for (const int kept : {-1, 0, 1, 2}) {
        SCOPED_TRACE(kept);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int pipeFd = ::open("/dev/zero", O_RDONLY);
            for (int fd = 0; fd <= 2; ++fd) {
                if (fd == kept)
                    ::dup2(pipeFd, fd);
                else
                    ::close(fd);
            }
            openClosedStandardStreams();
            int problems = 0;
            for (int fd = 0; fd <= 2; ++fd) {
                if (fd == kept) {
                    struct stat st {};
                    problems += ::fstat(fd, &st) == 0 && st.st_rdev == makedev(1, 5) ? 0 : 1;
                } else {
                    problems += isDevNull(fd, fd == 0 ? O_RDONLY : O_WRONLY) ? 0 : 1;
                }
            }
            const int next = ::open("/dev/null", O_RDONLY);
            problems += next > 2 ? 0 : 8;
            ::_exit(problems);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace
} // namespace zendrell
