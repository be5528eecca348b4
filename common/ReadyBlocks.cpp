#include "common/ReadyBlocks.h"

namespace {

const size_t kPageBytes = 4096;

// Writes a zero into each page: the memory reads as before, but every page
// is now backed.
void Touch(void* block, size_t bytes) {
    volatile char* bytesOf = static_cast<volatile char*>(block);
    for (size_t offset = 0; offset < bytes; offset += kPageBytes)
        bytesOf[offset] = 0;
}

}  // namespace

ReadyBlocks::ReadyBlocks(size_t blockBytes, MapFunction map, UnmapFunction unmap)
    : blockBytes_(blockBytes), map_(map), unmap_(unmap) {
    ready_.reserve(kMaxReady);
    helper_ = std::thread([this] { Run(); });
}

ReadyBlocks::~ReadyBlocks() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    helper_.join();
    for (void* block : ready_)
        unmap_(block, blockBytes_);
}

// One block ahead at first; one more for every four taken.
size_t ReadyBlocks::Wanted() const {
    const size_t wanted = 1 + taken_ / 4;
    return wanted < kMaxReady ? wanted : kMaxReady;
}

void* ReadyBlocks::Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++taken_;
    wake_.notify_one();
    if (ready_.empty())
        return nullptr;
    void* block = ready_.back();
    ready_.pop_back();
    return block;
}

void ReadyBlocks::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Nothing is touched before the first block is asked for: a process
    // that never asks pays nothing.
    while (!stop_) {
        if (taken_ == 0 || ready_.size() >= Wanted()) {
            wake_.wait(lock);
            continue;
        }
        lock.unlock();
        void* block = map_(blockBytes_);
        if (block)
            Touch(block, blockBytes_);
        lock.lock();
        if (!block)
            break;  // the system has no more to give: callers map their own and fail there
        ready_.push_back(block);
    }
}
