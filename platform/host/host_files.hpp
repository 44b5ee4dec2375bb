#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/host/environment.hpp"
#include "platform/host/file_system.hpp"

namespace torvelin::platform {

// A drive letter on this host: the host directory that is its root, and its current directory
// as host components below that root joined by '/' ("" when it is the root itself).
struct HostDrive {
    std::filesystem::path root;
    std::string current_directory;
};

struct HostFilesSettings {
    std::array<std::optional<HostDrive>, 26> drives;  // A to Z
    std::array<std::filesystem::path, 3> printers;    // printers 1 to 3
};

// Drive C is the host's root with the working directory as its current directory;
// TORVELIN_DRIVE_A to TORVELIN_DRIVE_Z give other letters a host directory whose current
// directory is its root (C keeps the host root); every other letter is no drive.
// TORVELIN_LPT1 to TORVELIN_LPT3 name the printers, /dev/lp0 to /dev/lp2 when unset or empty.
HostFilesSettings host_files_settings(const EnvironmentLookup& environment,
                                      const std::filesystem::path& working_directory);

// The file system of the host under the drive letters of the settings. A normalised name becomes
// the drive's root joined with the name's components, '\' and '/' both separating them; the
// bytes of each component reach the host unchanged.
class HostFiles final : public FileSystem {
public:
    explicit HostFiles(HostFilesSettings settings);

    // A printer for which `refused` holds is not opened, nor written to once it holds (a printer
    // opened before the port of the reader was known): it fails as a device that is not there.
    // The program refuses the printer on the parallel port that drives the card reader, which
    // would wait for ever for the port the program holds.
    void refuse_printer_when(std::function<bool(const std::filesystem::path&)> refused) {
        printer_refused_ = std::move(refused);
    }

    char current_drive() const override { return 'C'; }
    std::optional<std::string> current_directory(char drive) const override;

    OpenResult open_for_writing(const std::string& name) override;
    OpenResult create(const std::string& name) override;
    OpenResult open_printer(int printer_number) override;

    bool writable_by_owner(FileHandle handle) const override;
    bool is_character_device(FileHandle handle) const override;
    bool unnamed(FileHandle handle) const override;
    WriteResult write(FileHandle handle, std::span<const std::uint8_t> bytes) override;
    std::optional<FileFailure> truncate(FileHandle handle) override;
    std::optional<FileFailure> close(FileHandle handle) override;

    // The host path of a normalised name; nothing when its drive stands for nothing.
    std::optional<std::filesystem::path> host_path(const std::string& name) const;

private:
    const HostDrive* drive(char letter) const;
    bool printer_refused(FileHandle handle) const;

    HostFilesSettings settings_;
    std::function<bool(const std::filesystem::path&)> printer_refused_;
    std::map<FileHandle, std::filesystem::path> open_printers_;
};

}  // namespace torvelin::platform
