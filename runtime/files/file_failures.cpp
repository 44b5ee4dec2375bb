#include "runtime/files/file_failures.hpp"

#include <optional>

namespace torvelin::runtime {

using platform::FileFailure;

namespace {

// Faults of the medium or the device give the same error whatever operation met them, and come
// before the operation's own table.
std::optional<Error> device_fault_error(FileFailure failure, bool character_device) {
    switch (failure) {
        case FileFailure::write_protected:
            return Error::permission_denied;
        case FileFailure::unit_not_present:
            return Error::device_unavailable;
        case FileFailure::not_ready:
            return character_device ? Error::device_timeout : Error::disk_not_ready;
        case FileFailure::medium_not_recognised:
            return character_device ? Error::device_io_error : Error::disk_media_error;
        case FileFailure::input_output_error:
            return Error::device_io_error;
        default:
            return std::nullopt;
    }
}

}  // namespace

Error open_failure_error(FileFailure failure) {
    if (const auto fault = device_fault_error(failure, false)) return *fault;
    switch (failure) {
        case FileFailure::path_not_found:
            return Error::path_not_found;
        case FileFailure::sharing_violation:
            return Error::permission_denied;
        case FileFailure::access_denied:
            return Error::path_file_access_error;
        default:
            return Error::too_many_files;
    }
}

Error reopen_failure_error(FileFailure failure) {
    switch (failure) {
        case FileFailure::path_not_found:
            return Error::too_many_files;
        case FileFailure::file_not_found:
            return Error::file_not_found;
        default:
            return open_failure_error(failure);
    }
}

Error create_failure_error(FileFailure failure) {
    if (const auto fault = device_fault_error(failure, false)) return *fault;
    switch (failure) {
        case FileFailure::sharing_violation:
            return Error::permission_denied;
        case FileFailure::access_denied:
            return Error::path_file_access_error;
        case FileFailure::file_not_found:
            return Error::file_not_found;
        // A directory that can take no further entry counts as too many files.
        default:
            return Error::too_many_files;
    }
}

Error write_failure_error(FileFailure failure, bool character_device) {
    if (const auto fault = device_fault_error(failure, character_device)) return *fault;
    if (character_device) return Error::device_io_error;
    // A full disk may be told only by the close, as network file systems do.
    if (failure == FileFailure::no_space) return Error::disk_full;
    return failure == FileFailure::sharing_violation ? Error::permission_denied
                                                     : Error::path_file_access_error;
}

}  // namespace torvelin::runtime
