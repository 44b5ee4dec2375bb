#pragma once

#include <cstdint>
#include <span>

#include "runtime/text.hpp"

namespace torvelin::runtime {

// Message ids of the pieces of reports and prompts.
namespace message {
constexpr std::uint16_t unprintable_error = 0x10FF;
constexpr std::uint16_t start_again = 0x8000;
constexpr std::uint16_t press_a_key = 0x8007;
constexpr std::uint16_t in = 0x8008;
constexpr std::uint16_t line = 0x800A;
constexpr std::uint16_t module = 0x800B;
constexpr std::uint16_t at_address = 0x800C;
constexpr std::uint16_t break_stop = 0x800D;
constexpr std::uint16_t no_line_number = 0x9400;
constexpr std::uint16_t startup_failures = 0x9800;
constexpr std::uint16_t run_time_failure = 0x9AFF;
constexpr std::uint16_t r6000_family = 0x9A00;
}  // namespace message

// The catalog block: "<<FMSG>>", then per entry the id (low byte first) and the zero-terminated
// text, ended by the id FFFFh.
std::span<const std::uint8_t> message_catalog_block();

// The text of the id, walking the block; an id the catalog lacks gives the text of 10FFh.
Text lookup_message(std::uint16_t message_id);

}  // namespace torvelin::runtime
