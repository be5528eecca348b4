#pragma once
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Calls a function on a thread of its own every period, from construction
// until destruction (which waits for a call under way to end).
class CTicker {
public:
    CTicker(std::chrono::milliseconds period, std::function<void()> tick);
    ~CTicker();
    CTicker(const CTicker&) = delete;
    CTicker& operator=(const CTicker&) = delete;

private:
    void Run();

    std::chrono::milliseconds period_;
    std::function<void()> tick_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
