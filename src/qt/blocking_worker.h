#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace talvern::qt {

// One thread that runs blocking work handed to it, one piece at a time.
class BlockingWorker {
public:
    BlockingWorker() = default;
    ~BlockingWorker();
    BlockingWorker(const BlockingWorker&) = delete;
    BlockingWorker& operator=(const BlockingWorker&) = delete;

    // Runs `work` on the worker thread; between calls of `meanwhile`, made
    // every `slice_ms` at most, this thread sleeps until the work is done.
    void run(const std::function<void()>& work, const std::function<void()>& meanwhile, int slice_ms);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;
    bool done_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace talvern::qt
