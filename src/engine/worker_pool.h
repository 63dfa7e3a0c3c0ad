#pragma once
#include <functional>

// Runs task(0) .. task(n - 1) at the same time, task(0) on the calling thread,
// and returns when all have ended. The worker threads are started on first use
// and kept for the next call, since starting threads at every evaluation costs
// more than a small evaluation itself.
// Every task runs even when one throws; the call then rethrows what the
// lowest failing task threw, once all have ended. Calls from several threads
// take the pool in turn; a call from inside a task runs its tasks one after
// another on that thread.
void RunInParallel(int n, const std::function<void(int)>& task);

// The number of threads worth using: TESSAVO_THREADS when it is set to a
// number >= 1 (for reproducible measurements), else the hardware threads.
int HardwareThreads();
