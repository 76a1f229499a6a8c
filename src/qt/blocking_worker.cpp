/*
 * Runs one job at a time on a worker thread started by the first `run`, while the calling thread
 * waits in slices and calls a callback between them. A mutex and condition variable pass the job
 * pointer, the done flag and the quit flag between the threads.
 */
#include "qt/blocking_worker.h"

#include <chrono>

namespace talvern::qt {

BlockingWorker::~BlockingWorker() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BlockingWorker::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || job_ != nullptr; });
        if (quit_) return;
        // Only a pointer is kept; `run` does not return until the job is done, so the caller's
        // function outlives its use here.
        const std::function<void()>* job = job_;
        lock.unlock();
        (*job)();
        lock.lock();
        job_ = nullptr;
        done_ = true;
        changed_.notify_all();
    }
}

void BlockingWorker::run(const std::function<void()>& work, const std::function<void()>& meanwhile, int slice_ms) {
    // The thread starts on the first run and lives until the destructor sets `quit_` and joins it.
    if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    job_ = &work;
    done_ = false;
    changed_.notify_all();
    while (!changed_.wait_for(lock, std::chrono::milliseconds(slice_ms), [this] { return done_; })) {
        lock.unlock();
        meanwhile();
        lock.lock();
    }
}

}  // namespace talvern::qt
