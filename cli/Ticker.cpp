#include "cli/Ticker.h"

CTicker::CTicker(std::chrono::milliseconds period, std::function<void()> tick)
    : period_(period), tick_(std::move(tick)), thread_(&CTicker::Run, this) {}

CTicker::~CTicker() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CTicker::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    while (!wake_.wait_for(hold, period_, [this] { return stopping_; })) {
        hold.unlock();
        tick_();
        hold.lock();
    }
}
