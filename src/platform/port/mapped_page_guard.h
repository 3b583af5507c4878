#pragma once

#include <atomic>

namespace zendrell {

// A file mapped into memory kills the process with SIGBUS when another
// process truncates it under the mapping. For a watched page, the guard's
// SIGBUS handler puts a page of zeros in its place and raises the page's
// `lost` flag instead, so the access that faulted goes on and the owner
// remaps the file at its next look at the flag. Faults elsewhere go to the
// handler that was there before (or kill the process, as they would have).
//
// Up to kSlots pages at once; a page is watched by one thread at a time.
namespace MappedPageGuard {

inline constexpr int kSlots = 16;

// Returns false when every slot is taken (then do not map: use reads and
// writes of the file instead).
bool watch(void* page, std::atomic<bool>* lost);
void unwatch(void* page);

} // namespace MappedPageGuard

} // namespace zendrell
