#include "runtime/files/file_failures.hpp"

#include <optional>

namespace torvelin::runtime {

using platform::FileFailure;

namespace {

// Faults of the medium or the device give the same error whatever operation met them, and come
// before the operation's own table.
std::optional<int> device_fault_error(FileFailure failure, bool character_device) {
    switch (failure) {
        case FileFailure::write_protected:
            return 70;
        case FileFailure::unit_not_present:
            return 68;
        case FileFailure::not_ready:
            return character_device ? 24 : 71;
        case FileFailure::medium_not_recognised:
            return character_device ? 57 : 72;
        case FileFailure::input_output_error:
            return 57;
        default:
            return std::nullopt;
    }
}

}  // namespace

int open_failure_error(FileFailure failure) {
    if (const auto fault = device_fault_error(failure, false)) return *fault;
    switch (failure) {
        case FileFailure::path_not_found:
            return 76;
        case FileFailure::sharing_violation:
            return 70;
        case FileFailure::access_denied:
            return 75;
        default:
            return 67;
    }
}

int reopen_failure_error(FileFailure failure) {
    switch (failure) {
        case FileFailure::path_not_found:
            return 67;
        case FileFailure::file_not_found:
            return 53;
        default:
            return open_failure_error(failure);
    }
}

int create_failure_error(FileFailure failure) {
    if (const auto fault = device_fault_error(failure, false)) return *fault;
    switch (failure) {
        case FileFailure::sharing_violation:
            return 70;
        case FileFailure::access_denied:
            return 75;
        case FileFailure::file_not_found:
            return 53;
        // A directory that can take no further entry counts as too many files.
        default:
            return 67;
    }
}

int write_failure_error(FileFailure failure, bool character_device) {
    if (const auto fault = device_fault_error(failure, character_device)) return *fault;
    if (character_device) return 57;
    return failure == FileFailure::sharing_violation ? 70 : 75;
}

}  // namespace torvelin::runtime
