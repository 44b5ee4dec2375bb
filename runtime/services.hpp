#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/signals.hpp"
#include "platform/host/standard_handles.hpp"
#include "platform/terminal/display.hpp"
#include "runtime/common/key_source.hpp"
#include "runtime/errors/error_report.hpp"
#include "runtime/errors/report_output.hpp"
#include "runtime/files/file_service.hpp"
#include "runtime/input/keyboard_event_check.hpp"
#include "runtime/input/line_input.hpp"
#include "runtime/runtime_parts.hpp"
#include "runtime/screen/output_channel.hpp"
#include "runtime/screen/screen.hpp"

namespace torvelin::runtime {

// Every service of the run time, built once in the order in which they lean on each other, and
// the little state that belongs to no single service.
class Services {
public:
    explicit Services(const RuntimeParts& parts);

    platform::Display& display;
    platform::StandardHandles& handles;
    KeySource& keys;
    Screen screen;
    ReportOutput console;
    FileService files;
    OutputChannel channel;
    KeyboardAndSignalCheck keyboard_events;
    LineInput input;
    ErrorReports reports;

    // The return point of the dialogue's call in progress: the address an error report shows.
    std::uint16_t return_offset = 0;
    // The report shown, if any: the lifecycle's run-time status.
    std::optional<std::uint16_t> run_time_status;

    ErrorAddress failing_call() const { return {dialogue_code_segment, return_offset}; }
};

}  // namespace torvelin::runtime
