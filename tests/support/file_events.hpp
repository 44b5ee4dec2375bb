#pragma once

// Waits on files that a run of the program or a double writes, blocked in the kernel's file
// events (inotify) rather than looking again on a timer: the wait ends as the file changes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace torvelin::testing_support {

// Until `holds` is true of the file's contents (a file not there yet reads as empty), or the time
// runs out (false). The contents are looked at again each time the file is made, written or
// closed.
bool wait_for_file(const std::filesystem::path& file,
                   const std::function<bool(const std::string&)>& holds,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Until the file holds the text.
bool wait_for_file_text(const std::filesystem::path& file, const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Until the pipe whose reading end is `reader` holds at least `bytes` unread bytes, or the time
// runs out (false). Each write to the pipe is a file event of its own.
bool wait_for_pipe_bytes(int reader, int bytes,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace torvelin::testing_support
