#include "runtime/files/file_service.hpp"

#include <new>
#include <string_view>

#include "runtime/common/run_time_error.hpp"
#include "runtime/files/device_records.hpp"
#include "runtime/files/device_words.hpp"
#include "runtime/files/file_failures.hpp"
#include "runtime/files/file_names.hpp"
#include "runtime/files/system_file.hpp"

namespace torvelin::runtime {

using platform::FileFailure;

FileService::FileService(platform::FileSystem& files, Screen& screen, ByteSink& console)
    : files_(files), screen_(screen), console_(console) {}

FileService::~FileService() {
    while (!table_.empty()) {
        try {
            close_all();
        } catch (...) {
        }
    }
}

// The checks run in a fixed order, and every one that can refuse the name does so before
// anything is opened or created.
void FileService::open_file(const Text& name, std::int16_t file_number,
                            std::int16_t record_length) {
    if (name.empty()) raise_error(Error::bad_file_name_or_number);
    const ClassifiedName classified = classify_name(name, files_);
    if (file_number < 1 || file_number > 255) raise_error(Error::bad_file_name_or_number);
    forget_released();
    if (table_.contains(file_number)) raise_error(Error::file_already_open);
    if (record_length == 0 || record_length < -1) raise_error(Error::illegal_function_call);

    std::unique_ptr<OpenFile> record;
    if (classified.device) {
        record = open_device(*classified.device, classified.name);
    } else {
        const std::size_t capacity =
            record_length == -1 ? 512 : static_cast<std::size_t>(record_length);
        record = open_file_system_name(classified.name, capacity);
    }
    try {
        table_.emplace(file_number, std::move(record));
    } catch (const std::bad_alloc&) {
        raise_error(Error::out_of_memory);
    }
}

std::unique_ptr<OpenFile> FileService::open_device(DeviceWord word, const Text& device_name) {
    check_device_open(word, std::string_view(device_name).substr(5));
    switch (word) {
        case DeviceWord::scrn:
            return std::make_unique<ScreenDevice>(screen_);
        case DeviceWord::cons:
            return std::make_unique<ConsoleDevice>(console_);
        default:
            break;
    }
    // Only the printers are left: check_device_open refuses the other words.
    const platform::OpenResult opened = files_.open_printer(printer_number(word));
    if (opened.failure) raise_error(Error::device_unavailable);
    return std::make_unique<SystemFile>(files_, opened.handle, Text(), 1, true, false);
}

std::unique_ptr<OpenFile> FileService::open_file_system_name(const Text& normalised_name,
                                                             std::size_t capacity) {
    for (const auto& [number, record] : table_)
        if (record->file_system_name() == normalised_name) raise_error(Error::file_already_open);

    // The existing file is opened without cutting it; a missing one is created empty and then
    // opened the same way, so a created file stays on disk even if that second open fails.
    // Most names are new, though: their create comes first and its handle, a new empty disk
    // file with nothing to cut, is the one written to, which is what the create and the second
    // open would give. Where the create fails (the name exists, say), the longer way decides,
    // from its first open; where the new file's rights would refuse the second open, that open
    // decides.
    const platform::OpenResult created = files_.create(normalised_name);
    if (!created.failure && files_.writable_by_owner(created.handle))
        return file_record(created.handle, normalised_name, capacity, false, false);

    platform::OpenResult opened;
    if (!created.failure) {
        files_.close(created.handle);
    } else {
        opened = files_.open_for_writing(normalised_name);
        if (!opened.failure) return opened_file_record(opened.handle, normalised_name, capacity);
        if (*opened.failure != FileFailure::file_not_found)
            raise_error(open_failure_error(*opened.failure));
        const platform::OpenResult created_again = files_.create(normalised_name);
        if (created_again.failure) raise_error(create_failure_error(*created_again.failure));
        files_.close(created_again.handle);
    }
    opened = files_.open_for_writing(normalised_name);
    if (opened.failure) raise_error(reopen_failure_error(*opened.failure));
    return opened_file_record(opened.handle, normalised_name, capacity);
}

// A character device takes its bytes one at a time; this host's devices pass them on
// unchanged already, so there is no raw mode to switch on. A disk file's old content is cut at
// its first flush.
std::unique_ptr<OpenFile> FileService::opened_file_record(platform::FileHandle handle,
                                                          const Text& normalised_name,
                                                          std::size_t capacity) {
    const bool character_device = files_.is_character_device(handle);
    return file_record(handle, normalised_name, character_device ? 1 : capacity, character_device,
                       !character_device);
}

std::unique_ptr<OpenFile> FileService::file_record(platform::FileHandle handle,
                                                   const Text& normalised_name,
                                                   std::size_t capacity, bool character_device,
                                                   bool cut_pending) {
    try {
        return std::make_unique<SystemFile>(files_, handle, normalised_name, capacity,
                                            character_device, cut_pending);
    } catch (const std::bad_alloc&) {
        files_.close(handle);
        raise_error(Error::out_of_memory);
    }
}

// Runs at every print to a file, so it looks only at the record named: any other released
// record leaves the table at the next open or close, which go through all of it first.
ChannelTarget& FileService::lookup_for_print(std::int16_t file_number) {
    const auto found = table_.find(file_number);
    if (found == table_.end()) raise_error(Error::bad_file_name_or_number);
    if (found->second->released()) {
        table_.erase(found);
        raise_error(Error::bad_file_name_or_number);
    }
    return *found->second;
}

void FileService::close_files(std::span<const std::int16_t> file_numbers) {
    if (file_numbers.empty()) {
        close_all();
        return;
    }
    forget_released();
    for (const std::int16_t number : file_numbers) {
        auto node = table_.extract(number);
        if (!node.empty()) node.mapped()->close();
    }
}

void FileService::close_all() {
    forget_released();
    while (!table_.empty()) {
        auto node = table_.extract(table_.begin());
        node.mapped()->close();
    }
}

void FileService::forget_released() {
    std::erase_if(table_, [](const auto& entry) { return entry.second->released(); });
}

}  // namespace torvelin::runtime
