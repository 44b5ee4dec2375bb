#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/file_system.hpp"
#include "runtime/files/open_file.hpp"

namespace torvelin::runtime {

// A file or device opened with the system: a name that went to the file system, or a printer.
// Bytes collect in the write buffer and reach the system only when a byte finds it full and at
// the close, so a disk file costs one write per buffer. A character device has a buffer of one
// byte and is also written at the end of each print statement. A disk file opened with its cut
// pending is cut at its first write, not at its open, so an existing file keeps its old content
// until then.
class SystemFile final : public OpenFile {
public:
    SystemFile(platform::FileSystem& files, platform::FileHandle handle, Text file_system_name,
               std::size_t capacity, bool character_device, bool cut_pending);
    ~SystemFile() override;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    int column() const override { return column_ + 1; }
    int width() const override { return 255; }
    void write_text(const Text& text) override;
    void write_byte(std::uint8_t byte) override;
    void line_end() override;  // CR LF
    void end_of_print() override;

    void close() override;
    bool released() const override { return handle_ < 0; }
    const Text& file_system_name() const override { return name_; }

private:
    void flush();
    // Throws std::runtime_error naming the file when a disk file has lost its name.
    void check_still_named() const;
    void release();  // closes the handle, whatever it reports

    platform::FileSystem& files_;
    platform::FileHandle handle_;
    Text name_;
    bool character_device_;
    bool truncation_pending_;
    std::uint8_t column_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t fill_ = 0;
};

}  // namespace torvelin::runtime
