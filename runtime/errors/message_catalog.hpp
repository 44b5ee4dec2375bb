#pragma once

#include <cstdint>
#include <span>

#include "runtime/common/text.hpp"

namespace torvelin::runtime {

// Message ids of the pieces of reports and prompts, and of the run time's own failures. A run-time
// error n is the id 1000h + n (error_message_id).
namespace message {
constexpr std::uint16_t unprintable_error = 0x10FF;
constexpr std::uint16_t start_again = 0x8000;
constexpr std::uint16_t bytes_free = 0x8001;
constexpr std::uint16_t random_seed_prompt = 0x8006;
constexpr std::uint16_t press_a_key = 0x8007;
constexpr std::uint16_t in = 0x8008;
constexpr std::uint16_t of = 0x8009;
constexpr std::uint16_t line = 0x800A;
constexpr std::uint16_t module = 0x800B;
constexpr std::uint16_t at_address = 0x800C;
constexpr std::uint16_t break_stop = 0x800D;
constexpr std::uint16_t string_space_damaged = 0x9000;
constexpr std::uint16_t bad_executable = 0x9005;
constexpr std::uint16_t stop = 0x9006;
constexpr std::uint16_t stack_full = 0x9007;
constexpr std::uint16_t no_line_number = 0x9400;
constexpr std::uint16_t startup_failures = 0x9800;
constexpr std::uint16_t system_version_too_old = 0x9800;
constexpr std::uint16_t startup_error = 0x9801;
constexpr std::uint16_t not_enough_memory = 0x9802;
constexpr std::uint16_t system_memory_damaged = 0x9803;
constexpr std::uint16_t far_stack_damaged = 0x9804;
constexpr std::uint16_t r6000_family = 0x9A00;  // + k for "R60kk"
constexpr std::uint16_t run_time_failure = 0x9AFF;
}  // namespace message

// The catalog block: "<<FMSG>>", then per entry the id (low byte first) and the zero-terminated
// text, ended by the id FFFFh.
std::span<const std::uint8_t> message_catalog_block();

// The text of the id, walking the block; an id the catalog lacks gives the text of 10FFh.
Text lookup_message(std::uint16_t message_id);

}  // namespace torvelin::runtime
