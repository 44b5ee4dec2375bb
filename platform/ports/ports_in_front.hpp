#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/ports/ports.hpp"

namespace torvelin::platform {

// Ports that stand in front of other ports and change only how the bus accesses go (their log,
// their pace): all else that the ports behind tell or do passes through as it is.
class PortsInFront : public Ports {
public:
    explicit PortsInFront(std::unique_ptr<Ports> behind) : behind_(std::move(behind)) {}

    void expect_base(std::uint16_t base) override { behind_->expect_base(base); }
    std::string findings() const override { return behind_->findings(); }
    bool needs_answer_check(std::uint16_t base) const override {
        return behind_->needs_answer_check(base);
    }
    bool drives_parallel_port(int number) const override {
        return behind_->drives_parallel_port(number);
    }

protected:
    Ports& behind() const { return *behind_; }

private:
    std::unique_ptr<Ports> behind_;
};

}  // namespace torvelin::platform
