#pragma once

// The host's file system behind the file service, with each system write counted: what the
// file tests and the file output benchmark observe at the platform boundary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/file_system.hpp"

namespace torvelin::testing_support {

// The host's file system with each write counted and its size kept.
class CountingFileSystem final : public platform::FileSystem {
public:
    explicit CountingFileSystem(platform::FileSystem& host) : host_(host) {}
    std::vector<std::size_t> write_sizes;

    char current_drive() const override { return host_.current_drive(); }
    std::optional<std::string> current_directory(char drive) const override {
        return host_.current_directory(drive);
    }
    platform::OpenResult open_for_writing(const std::string& name) override {
        return host_.open_for_writing(name);
    }
    platform::OpenResult create(const std::string& name) override { return host_.create(name); }
    platform::OpenResult open_printer(int number) override { return host_.open_printer(number); }
    bool writable_by_owner(platform::FileHandle handle) const override {
        return host_.writable_by_owner(handle);
    }
    bool is_character_device(platform::FileHandle handle) const override {
        return host_.is_character_device(handle);
    }
    bool unnamed(platform::FileHandle handle) const override { return host_.unnamed(handle); }
    platform::WriteResult write(platform::FileHandle handle,
                                std::span<const std::uint8_t> bytes) override {
        write_sizes.push_back(bytes.size());
        return host_.write(handle, bytes);
    }
    std::optional<platform::FileFailure> truncate(platform::FileHandle handle) override {
        return host_.truncate(handle);
    }
    std::optional<platform::FileFailure> close(platform::FileHandle handle) override {
        return host_.close(handle);
    }

private:
    platform::FileSystem& host_;
};

}  // namespace torvelin::testing_support
