#pragma once

#include "platform/host/file_system.hpp"
#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {

// The run-time error that each failure of a file operation raises.

// The open of an existing file for writing (a missing file is created instead, so file not found
// never comes here from the first open).
Error open_failure_error(platform::FileFailure failure);
// The open again after the file was created.
Error reopen_failure_error(platform::FileFailure failure);
Error create_failure_error(platform::FileFailure failure);
// A write, a cut or a close that failed, on a disk file or on a character device. A full disk is
// not here: fewer bytes written than asked raise disk full (a device input/output error on a
// device) where it is seen.
Error write_failure_error(platform::FileFailure failure, bool character_device);

}  // namespace torvelin::runtime
