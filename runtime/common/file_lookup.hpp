#pragma once

#include <cstdint>

#include "runtime/common/channel_target.hpp"

namespace torvelin::runtime {

// Finds the record that a print statement names (errors 52 and 54 when it cannot).
class FileLookup {
public:
    virtual ~FileLookup() = default;
    virtual ChannelTarget& lookup_for_print(std::int16_t file_number) = 0;
};

}  // namespace torvelin::runtime
