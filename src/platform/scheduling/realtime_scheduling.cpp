#include "realtime_scheduling.h"

#include <QFile>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace zendrell {

namespace {

constexpr int CapIpcLock = 14;
constexpr int CapSysNice = 23;

// A line of /proc/self/status, such as "VmSize" or "CapEff".
QByteArray statusField(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return {};
}

bool hasCapability(int capability)
{
    bool ok = false;
    const qulonglong effective = statusField("CapEff").toULongLong(&ok, 16);
    return ok && (effective >> capability) & 1u;
}

QString mebibytes(unsigned long long bytes)
{
    return QStringLiteral("%1 MiB").arg((bytes + (1u << 20) - 1) >> 20);
}

QString limitText(rlim_t limit, bool bytes)
{
    if (limit == RLIM_INFINITY)
        return QStringLiteral("unlimited");
    return bytes ? mebibytes(limit) : QString::number(limit);
}

QString pointer() { return QString::fromLatin1(RealtimeHelpPointer); }

// The memory mapped now: locked, every page of it counts against the limit.
unsigned long long mappedBytes()
{
    // "VmSize:   123456 kB"
    return statusField("VmSize").split(' ').value(0).toULongLong() * 1024;
}

// Touches a stretch of stack below this frame, so that its pages are there
// (and, locked, stay there) before the first scan needs them.
[[gnu::noinline]] void prefaultStack()
{
    constexpr std::size_t Bytes = 256 * 1024;
    unsigned char stack[Bytes];
    std::memset(stack, 0, Bytes);
    // The compiler must not drop the writes to a buffer nobody reads.
    asm volatile("" : : "r"(stack) : "memory");
}

// Locks every page mapped now and later, so that no page fault (a page read
// back from disk, or a first touch) stalls a scan. With a finite limit it
// locks only where the limit leaves room to grow: locked memory that reaches
// its limit makes every later allocation fail.
QString lockMemory(bool& locked)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow maps terabytes that are never meant to be touched.
    (void)locked;
    return QStringLiteral("memory locking left out: this build has AddressSanitizer");
#endif
    struct rlimit limit {};
    ::getrlimit(RLIMIT_MEMLOCK, &limit);
    const bool unbounded = limit.rlim_cur == RLIM_INFINITY || hasCapability(CapIpcLock);
    const unsigned long long mapped = mappedBytes();
    if (!unbounded && mapped * 2 > limit.rlim_cur) {
        return QStringLiteral("memory locking refused: RLIMIT_MEMLOCK is %1, less than twice the %2 the runner "
                              "maps now; %3")
            .arg(limitText(limit.rlim_cur, true), mebibytes(mapped), pointer());
    }
    // Freed memory stays with the process, and big blocks come from the heap
    // rather than maps of their own: either would fault anew when used again.
    ::mallopt(M_TRIM_THRESHOLD, -1);
    ::mallopt(M_MMAP_MAX, 0);
    if (::mlockall(MCL_CURRENT | MCL_FUTURE) != 0) {
        const int error = errno;
        return QStringLiteral("memory locking refused: %1 (RLIMIT_MEMLOCK is %2); %3")
            .arg(QString::fromLocal8Bit(std::strerror(error)), limitText(limit.rlim_cur, true), pointer());
    }
    prefaultStack();
    locked = true;
    return {};
}

QString schedule(int priority, bool& scheduled)
{
    sched_param param{};
    param.sched_priority = priority;
    // Pid 0 is the calling thread. Threads it starts (a name lookup's, say)
    // begin at normal priority.
    if (::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0) {
        scheduled = true;
        return {};
    }
    const int error = errno;
    struct rlimit limit {};
    ::getrlimit(RLIMIT_RTPRIO, &limit);
    if (error == EPERM && !hasCapability(CapSysNice)) {
        if (limit.rlim_cur == 0)
            return QStringLiteral("real-time scheduling refused: RLIMIT_RTPRIO is 0; %1").arg(pointer());
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < static_cast<rlim_t>(priority))
            return QStringLiteral("real-time scheduling refused: priority %1 is above RLIMIT_RTPRIO, %2; "
                                  "give --realtime=%2 or raise the limit; %3")
                .arg(priority)
                .arg(limit.rlim_cur)
                .arg(pointer());
    }
    if (error == EPERM)
        return QStringLiteral("real-time scheduling refused: not permitted though RLIMIT_RTPRIO is %1 (a systemd "
                              "unit's RestrictRealtime=yes, or a control group without a real-time budget); %2")
            .arg(limitText(limit.rlim_cur, false), pointer());
    return QStringLiteral("real-time scheduling refused: %1; %2")
        .arg(QString::fromLocal8Bit(std::strerror(error)), pointer());
}

QString pin(int cpu, bool& pinned)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ::sched_getaffinity(0, sizeof allowed, &allowed);
    if (cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &allowed)) {
        QStringList cpus;
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &allowed))
                cpus << QString::number(c);
        }
        return QStringLiteral("--cpu %1 refused: this process may run on CPU %2 only").arg(cpu).arg(cpus.join(u' '));
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    if (::sched_setaffinity(0, sizeof one, &one) != 0)
        return QStringLiteral("--cpu %1 refused: %2").arg(cpu).arg(QString::fromLocal8Bit(std::strerror(errno)));
    pinned = true;
    return {};
}

} // namespace

RealtimeOutcome enterRealtime(const RealtimeOptions& options)
{
    RealtimeOutcome outcome;
    QStringList had;
    if (options.cpu) {
        const QString refused = pin(*options.cpu, outcome.pinned);
        if (refused.isEmpty())
            had << QStringLiteral("CPU %1").arg(*options.cpu);
        else
            outcome.refusals << refused;
    }
    if (options.enabled) {
        // Sleeps end when asked, not up to 50 µs later (the slack a normal
        // thread gets; at real-time priority the kernel gives none anyway).
        ::prctl(PR_SET_TIMERSLACK, 1UL);
        const QString notLocked = lockMemory(outcome.memoryLocked);
        const QString notScheduled = schedule(options.priority, outcome.scheduled);
        if (outcome.scheduled)
            had.prepend(QStringLiteral("SCHED_FIFO priority %1").arg(options.priority));
        if (outcome.memoryLocked)
            had.insert(outcome.scheduled ? 1 : 0, QStringLiteral("memory locked"));
        for (const QString& refused : {notScheduled, notLocked}) {
            if (!refused.isEmpty())
                outcome.refusals << refused;
        }
    }
    if (!had.isEmpty())
        outcome.summary = (options.enabled ? QStringLiteral("real-time scheduling: ") : QStringLiteral("scheduling: "))
            + had.join(QStringLiteral(", "));
    return outcome;
}

} // namespace zendrell
