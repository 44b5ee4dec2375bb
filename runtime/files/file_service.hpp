#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>

#include "platform/host/file_system.hpp"
#include "runtime/common/byte_sink.hpp"
#include "runtime/common/channel_target.hpp"
#include "runtime/common/file_lookup.hpp"
#include "runtime/common/text.hpp"
#include "runtime/files/device_words.hpp"
#include "runtime/files/open_file.hpp"
#include "runtime/screen/screen.hpp"

namespace torvelin::runtime {

// The run time's files: the table of open files by file number (1 to 255), opening a name for
// output, the records that print statements write to, and closing them one by one or all at
// once. Every failure raises its run-time error.
class FileService final : public FileLookup {
public:
    // The screen's text output stands behind SCRN:, the console behind CONS:.
    FileService(platform::FileSystem& files, Screen& screen, ByteSink& console);
    // Whatever is still open is written and closed, its failures unreported: the termination's
    // close-all normally leaves nothing for this.
    ~FileService() override;
    FileService(const FileService&) = delete;
    FileService& operator=(const FileService&) = delete;

    // Opens the name for output as the file number. Record length -1 gives the 512-byte buffer,
    // a positive one a buffer of that size. Does not select the file for print.
    void open_file(const Text& name, std::int16_t file_number, std::int16_t record_length = -1);

    // The record of an open file number, for a print statement; error 52 when there is none.
    ChannelTarget& lookup_for_print(std::int16_t file_number) override;

    // Closes each listed number that is open and passes over the others; no number closes all.
    void close_files(std::span<const std::int16_t> file_numbers);
    // Closes every open file in the order of their numbers. Each record leaves the table before
    // its close can raise, so after an error a further close-all goes on with the rest.
    void close_all();

private:
    std::unique_ptr<OpenFile> open_device(DeviceWord word, const Text& device_name);
    std::unique_ptr<OpenFile> open_file_system_name(const Text& normalised_name,
                                                    std::size_t capacity);
    // The record of a file opened for writing, whatever the handle turns out to be.
    std::unique_ptr<OpenFile> opened_file_record(platform::FileHandle handle,
                                                 const Text& normalised_name, std::size_t capacity);
    std::unique_ptr<OpenFile> file_record(platform::FileHandle handle, const Text& normalised_name,
                                          std::size_t capacity, bool character_device,
                                          bool cut_pending);
    void forget_released();

    platform::FileSystem& files_;
    Screen& screen_;
    ByteSink& console_;
    std::map<std::int16_t, std::unique_ptr<OpenFile>> table_;
};

}  // namespace torvelin::runtime
