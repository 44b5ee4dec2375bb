#pragma once

#include <cstdint>

#include "runtime/common/channel_target.hpp"
#include "runtime/common/text.hpp"

namespace torvelin::runtime {

// A record's printing column after one more byte: 0 after a carriage return, one further for a
// byte of 20h or more, unchanged by the other control bytes. Kept in a byte, as it wraps.
constexpr std::uint8_t next_column(std::uint8_t column, std::uint8_t byte) {
    if (byte == 0x0D) return 0;
    return byte >= 0x20 ? static_cast<std::uint8_t>(column + 1) : column;
}

// An open-file record: what a file number stands for while it is open, and the output channel's
// side when a print statement names that number.
class OpenFile : public ChannelTarget {
public:
    // Writes what is held and closes the file or the device. When it raises, the record has been
    // released first.
    virtual void close() = 0;
    // True once a failed write released the record during a print statement: its number is free
    // again, though the record lives on until the file service next looks it up or opens or
    // closes a file (the failing record's own call is still on the stack when that happens).
    virtual bool released() const { return false; }
    // The normalised name for a name that went to the file system; empty for a device word.
    virtual const Text& file_system_name() const {
        static const Text none;
        return none;
    }
};

}  // namespace torvelin::runtime
