#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// Keeps consecutive port accesses at least `pace` apart, from the end of one to the start of the
// next. The card link never waits, as it was made for a slow bus; a modern machine would
// otherwise drive the reader faster than its lines settle.
class PacedPorts : public Ports {
public:
    PacedPorts(std::unique_ptr<Ports> inner, std::chrono::microseconds pace)
        : inner_(std::move(inner)), pace_(pace) {}

    void write(std::uint16_t port, std::uint8_t value) override;
    std::uint8_t read(std::uint16_t port) override;
    // The claim that finding out may need is no bus access: it takes no turn.
    void expect_base(std::uint16_t base) override { inner_->expect_base(base); }
    std::string findings() const override { return inner_->findings(); }
    bool drives_parallel_port(int number) const override {
        return inner_->drives_parallel_port(number);
    }

private:
    using Clock = std::chrono::steady_clock;
    void wait_for_turn() const;

    std::unique_ptr<Ports> inner_;
    std::chrono::microseconds pace_;
    std::optional<Clock::time_point> last_access_end_;
};

}  // namespace torvelin::platform
