#include "platform/ports/paced_ports.hpp"

#include <thread>

namespace torvelin::platform {

namespace {

// Sleeping overshoots by tens of microseconds, a whole pace; shorter waits spin on the clock.
constexpr auto shortest_sleep = std::chrono::milliseconds(2);

}  // namespace

void PacedPorts::wait_for_turn() const {
    if (!last_access_end_) return;
    const Clock::time_point turn = *last_access_end_ + pace_;
    // The deadline is kept at every access too, since a slow bus (a USB adapter) may take longer
    // than the pace without any sleep.
    for (Clock::time_point now = Clock::now();; now = Clock::now()) {
        Clock::time_point wake = turn;
        if (refresh_ != nullptr) {
            refresh_->keep(now);
            if (const auto due = refresh_->due(); due && *due < wake) wake = *due;
        }
        if (now >= turn) return;
        if (wake - now > shortest_sleep) std::this_thread::sleep_for(wake - now - shortest_sleep);
    }
}

void PacedPorts::write(std::uint16_t port, std::uint8_t value) {
    wait_for_turn();
    behind().write(port, value);
    last_access_end_ = Clock::now();
}

std::uint8_t PacedPorts::read(std::uint16_t port) {
    wait_for_turn();
    const std::uint8_t value = behind().read(port);
    last_access_end_ = Clock::now();
    return value;
}

}  // namespace torvelin::platform
