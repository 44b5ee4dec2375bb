/*
 * Sends each echoed byte to the printer in a write of its own, over a handle that stays open as
 * long as the sink lives.
 */
#include "runtime/files/printer_echo.hpp"

#include "runtime/common/run_time_error.hpp"
#include "runtime/files/file_failures.hpp"

namespace torvelin::runtime {

namespace {

class PrinterEcho final : public ByteSink {
public:
    PrinterEcho(platform::FileSystem& files, platform::FileHandle handle)
        : files_(files), handle_(handle) {}
    ~PrinterEcho() override { files_.close(handle_); }
    PrinterEcho(const PrinterEcho&) = delete;
    PrinterEcho& operator=(const PrinterEcho&) = delete;

    void write_byte(std::uint8_t byte) override {
        const platform::WriteResult result = files_.write(handle_, {&byte, 1});
        // A byte that was not written is an error even when the write reports no failure; it then
        // counts as device_io_error.
        if (result.written == 1) return;
        raise_error(result.failure ? write_failure_error(*result.failure, true)
                                   : Error::device_io_error);
    }

private:
    platform::FileSystem& files_;
    // Owned here and closed by the destructor; a copy would close it a second time.
    platform::FileHandle handle_;
};

}  // namespace

std::unique_ptr<ByteSink> open_printer_echo(platform::FileSystem& files) {
    const platform::OpenResult opened = files.open_printer(1);
    if (opened.failure) raise_error(Error::device_unavailable);
    return std::make_unique<PrinterEcho>(files, opened.handle);
}

}  // namespace torvelin::runtime
