#pragma once

// An in-memory display that another thread can wait on. A wait for keys shows the screen before
// it sleeps, as the pause does, so a present tells that thread that the wait has begun.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/terminal/memory_display.hpp"

namespace torvelin::testing_support {

class ShowingDisplay : public platform::MemoryDisplay {
public:
    void present() override {
        MemoryDisplay::present();
        {
            std::lock_guard lock(mutex_);
            ++shown_;
        }
        changed_.notify_all();
    }
    int shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // Until the screen has been shown more than `times` times (true), or ten seconds have
    // passed (false), so that a wait that never shows the screen fails its test rather than
    // hangs it.
    bool wait_until_shown_after(int times) const {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return shown_ > times; });
    }

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int shown_ = 0;
};

}  // namespace torvelin::testing_support
