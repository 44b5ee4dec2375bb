#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace torvelin::platform {

// What went wrong with a file or device operation, in the terms the file service decides by.
// The host's own failure codes are sorted into these in one place (host_files.cpp).
enum class FileFailure : std::uint8_t {
    file_not_found,     // the directory exists, the file does not
    path_not_found,     // a directory of the path is missing or is not a directory
    access_denied,      // no right to write, or the name is a directory
    sharing_violation,  // another user of the file or device holds it (sharing or lock)
    too_many_open_files,
    no_space,       // the disk, the directory or the file size limit is full
    invalid_drive,  // the name's drive letter stands for nothing
    // Faults of the medium or the device rather than of the request.
    write_protected,
    unit_not_present,  // no device behind the name (nothing at the other end)
    not_ready,         // no medium, or the device did not answer in time
    medium_not_recognised,
    input_output_error,
    other,
};

using FileHandle = int;

struct OpenResult {
    FileHandle handle = -1;
    std::optional<FileFailure> failure;  // set when no handle was opened
};

struct WriteResult {
    std::size_t written = 0;             // bytes that reached the file, even when it failed
    std::optional<FileFailure> failure;  // why fewer than asked were written
};

// The file services of the machine, spoken in normalised names: a drive letter, ':', then
// components separated by '\' or '/'. Where such a name lives on the host is the
// implementation's business.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual char current_drive() const = 0;
    // The current directory of a drive as its components joined by '\', without a leading or
    // closing separator ("" for the root); nothing when the drive does not exist.
    virtual std::optional<std::string> current_directory(char drive) const = 0;

    // Opens an existing file or device for writing only, leaving its content as it is.
    virtual OpenResult open_for_writing(const std::string& name) = 0;
    // Makes a new, empty file and opens it for writing; never replaces one that exists.
    virtual OpenResult create(const std::string& name) = 0;
    // Opens printer 1 to 3 for writing.
    virtual OpenResult open_printer(int printer_number) = 0;

    // True when the file's owner may write to it, as its creator may not when the host's
    // settings for new files (such as a umask) took that right away.
    virtual bool writable_by_owner(FileHandle handle) const = 0;
    // True when the handle is a device (bytes go out as they come, nothing to seek or cut)
    // rather than a disk file.
    virtual bool is_character_device(FileHandle handle) const = 0;
    // True when the file no longer has a name in any directory: it, or its directory, was
    // removed (or something else put in its place) while it was open, so what is written to it
    // reaches no file that anyone can find.
    virtual bool unnamed(FileHandle handle) const = 0;
    // One system write of all the bytes; what was written stays written when it fails.
    virtual WriteResult write(FileHandle handle, std::span<const std::uint8_t> bytes) = 0;
    // Cuts the file at its current position.
    virtual std::optional<FileFailure> truncate(FileHandle handle) = 0;
    // The handle is gone afterwards, whether or not the close reports a failure.
    virtual std::optional<FileFailure> close(FileHandle handle) = 0;
};

}  // namespace torvelin::platform
