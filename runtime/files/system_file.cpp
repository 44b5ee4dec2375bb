#include "runtime/files/system_file.hpp"

#include <stdexcept>

#include "language/words.hpp"
#include "runtime/common/run_time_error.hpp"
#include "runtime/files/file_failures.hpp"

namespace torvelin::runtime {

// Said on standard error, in the user's language.
using language::in_users_language::words;

SystemFile::SystemFile(platform::FileSystem& files, platform::FileHandle handle,
                       Text file_system_name, std::size_t capacity, bool character_device,
                       bool cut_pending)
    : files_(files),
      handle_(handle),
      name_(std::move(file_system_name)),
      character_device_(character_device),
      truncation_pending_(cut_pending),
      buffer_(capacity) {}

// A record dropped without its close (the file table could not take it) does not leave its
// handle behind.
SystemFile::~SystemFile() {
    release();
}

void SystemFile::write_text(const Text& text) {
    for (char c : text) write_byte(static_cast<std::uint8_t>(c));
}

void SystemFile::write_byte(std::uint8_t byte) {
    // A device would take 1Ah as its end of file.
    if (character_device_ && byte == 0x1A) return;
    if (fill_ == buffer_.size()) flush();
    buffer_[fill_++] = byte;
    column_ = next_column(column_, byte);
}

void SystemFile::line_end() {
    write_byte(0x0D);
    write_byte(0x0A);
}

void SystemFile::end_of_print() {
    if (character_device_) flush();
}

// The held bytes are given up before the write: a failed write is not tried again.
void SystemFile::flush() {
    if (truncation_pending_) {
        truncation_pending_ = false;
        if (const auto failure = files_.truncate(handle_)) {
            fill_ = 0;
            raise_error(write_failure_error(*failure, character_device_));
        }
    }
    const std::size_t count = fill_;
    fill_ = 0;
    if (count == 0) return;
    const auto result = files_.write(handle_, std::span(buffer_.data(), count));
    if (result.written == count) {
        check_still_named();
        return;
    }
    // A full disk keeps what fitted and ends the file; the error follows its release.
    if (!result.failure || *result.failure == platform::FileFailure::no_space) {
        release();
        raise_error(character_device_ ? Error::device_io_error : Error::disk_full);
    }
    raise_error(write_failure_error(*result.failure, character_device_));
}

// The dialogue has no error for a file that was written in full to nowhere, so this is the
// host's failure: the program ends with one line that says what became of the bits, not with
// "disponible".
void SystemFile::check_still_named() const {
    if (character_device_ || !files_.unnamed(handle_)) return;
    const std::size_t last_separator = name_.find_last_of("\\/:");
    throw std::runtime_error(
        language::fill(words("{1}: the file was removed while it was written (it, or its "
                             "directory, was deleted or replaced): what was read is not on disk"),
                       {name_.substr(last_separator + 1)}));
}

void SystemFile::close() {
    // A device's last byte went out at the end of its print statement.
    if (!character_device_) {
        try {
            flush();
        } catch (...) {
            release();
            throw;
        }
    }
    const auto failure = files_.close(handle_);
    handle_ = -1;
    if (failure) raise_error(write_failure_error(*failure, character_device_));
}

void SystemFile::release() {
    if (handle_ < 0) return;
    files_.close(handle_);
    handle_ = -1;
}

}  // namespace torvelin::runtime
