/*
 * Keeps a process running when a watched page loses the file behind it, by mapping zeros there
 * from the SIGBUS handler. The first watch() installs the handler; each call then puts a page and
 * its flag into a free slot, which unwatch() empties. The handler finds the page by searching the
 * slots for the faulting address. They are atomics because a handler must not wait for a lock the
 * interrupted thread may hold.
 */
#include "mapped_page_guard.h"

#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace zendrell::MappedPageGuard {
namespace {

struct Slot {
    std::atomic<std::uintptr_t> page{0};
    std::atomic<std::atomic<bool>*> lost{nullptr};
};

Slot slots[kSlots];
struct sigaction previous {};
std::once_flag installed;

void onBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    for (Slot& slot : slots) {
        const std::uintptr_t page = slot.page.load(std::memory_order_acquire);
        // Page 0 marks a free slot. The range is half open: with 4096-byte pages, a page at 0x7000
        // matches 0x7000 to 0x7fff, not 0x8000.
        if (page == 0 || address < page || address >= page + pageSize)
            continue;
        // Zeros in the file's place: the faulting access is retried on them.
        void* zeros = ::mmap(reinterpret_cast<void*>(page), pageSize, PROT_READ | PROT_WRITE,
                             MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Returning without the zero page would only repeat the fault, so it is passed on like a
        // foreign one.
        if (zeros == MAP_FAILED)
            break;
        if (std::atomic<bool>* lost = slot.lost.load(std::memory_order_acquire))
            lost->store(true, std::memory_order_relaxed);
        return;
    }
    // Not ours: as if this handler were not there.
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction) {
            previous.sa_sigaction(signal, info, context);
            return;
        }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default action: the fault happens again on return, and kills.
    ::signal(SIGBUS, SIG_DFL);
}

void install()
{
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previous);
}

} // namespace

bool watch(void* page, std::atomic<bool>* lost)
{
    std::call_once(installed, install);
    for (Slot& slot : slots) {
        std::uintptr_t expected = 0;
        // The flag first: the handler reads the page, then the flag.
        std::atomic<bool>* noFlag = nullptr;
        // A null flag means the slot is free; the exchange leaves a taken slot untouched.
        if (!slot.lost.compare_exchange_strong(noFlag, lost))
            continue;
        if (slot.page.compare_exchange_strong(expected, reinterpret_cast<std::uintptr_t>(page), std::memory_order_release))
            return true;
        slot.lost.store(nullptr);
    }
    return false;
}

void unwatch(void* page)
{
    for (Slot& slot : slots) {
        if (slot.page.load() == reinterpret_cast<std::uintptr_t>(page)) {
            // The page goes first: watch() cannot claim the slot until its flag is null, and by
            // then the page is 0.
            slot.page.store(0, std::memory_order_release);
            slot.lost.store(nullptr, std::memory_order_release);
            return;
        }
    }
}

} // namespace zendrell::MappedPageGuard
