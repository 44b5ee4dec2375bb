#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ports/ports_in_front.hpp"
#include "platform/refresh_deadline.hpp"

namespace torvelin::platform {

// Keeps consecutive port accesses at least `pace` apart, from the end of one to the start of the
// next. The card link never waits, as it was made for a slow bus; a modern machine would
// otherwise drive the reader faster than its lines settle. Only the accesses take turns: the
// claim that expect_base() may need is no bus access. A wait for the next turn keeps `refresh`,
// when given, so that a long pace never holds back what the screen shows.
class PacedPorts : public PortsInFront {
public:
    PacedPorts(std::unique_ptr<Ports> inner, std::chrono::microseconds pace,
               RefreshDeadline* refresh = nullptr)
        : PortsInFront(std::move(inner)), pace_(pace), refresh_(refresh) {}

    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;

private:
    using Clock = std::chrono::steady_clock;
    void wait_for_turn() const;

    std::chrono::microseconds pace_;
    RefreshDeadline* refresh_;
    std::optional<Clock::time_point> last_access_end_;
};

}  // namespace torvelin::platform
