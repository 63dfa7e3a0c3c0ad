#pragma once
#include <functional>

// Runs task(0) .. task(n - 1) at the same time, task(0) on the calling thread,
// and returns when all have ended. The worker threads are started on first use
// and kept for the next call, since starting threads at every evaluation costs
// more than a small evaluation itself.
void RunInParallel(int n, const std::function<void(int)>& task);

// The number of threads worth using: TESSAVO_THREADS when it is set to a
// number >= 1 (for reproducible measurements), else the hardware threads.
int HardwareThreads();
