#include "platform/host/host_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/interrupted_calls.hpp"

namespace torvelin::platform {

namespace {

bool is_directory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_symbolic_link(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// The host's root is always a directory, so drive C, which stands for it, needs no look.
bool is_drive_directory(const std::filesystem::path& root) {
    return root == "/" || is_directory(root.string());
}

// The one place where the host's errno values become failure kinds. The host says ENOENT both
// for a missing file and for a missing directory on its way, so the directory that should hold
// the file tells them apart. A name that is a symbolic link to nothing is a path that leads
// nowhere, not a missing file: a file created through it would appear wherever the link points,
// which nobody checked, and the program may run as root.
FileFailure failure_kind(int errno_value, const std::string* path = nullptr) {
    switch (errno_value) {
        case ENOENT: {
            if (path == nullptr) return FileFailure::file_not_found;
            if (is_symbolic_link(*path)) return FileFailure::path_not_found;
            std::string directory = *path;
            while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
            const auto slash = directory.rfind('/');
            directory = slash == 0 ? "/" : directory.substr(0, slash);
            return is_directory(directory) ? FileFailure::file_not_found
                                           : FileFailure::path_not_found;
        }
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return FileFailure::path_not_found;
        case EACCES:
        case EPERM:
        case EISDIR:
            return FileFailure::access_denied;
        case ETXTBSY:
        case EBUSY:
        case EAGAIN:
            return FileFailure::sharing_violation;
        case EMFILE:
        case ENFILE:
            return FileFailure::too_many_open_files;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return FileFailure::no_space;
        case EROFS:
            return FileFailure::write_protected;
        case ENXIO:
        case ENODEV:
            return FileFailure::unit_not_present;
        case ENOMEDIUM:
        case ETIMEDOUT:
            return FileFailure::not_ready;
        case EMEDIUMTYPE:
            return FileFailure::medium_not_recognised;
        case EIO:
            return FileFailure::input_output_error;
        default:
            return FileFailure::other;
    }
}

// Opened without waiting: a pipe with no reader refuses at once instead of hanging the
// program. Writes then block as usual; of the flags given, F_SETFL changes only that one.
OpenResult open_path(const std::string& path, int flags) {
    const int handle = ::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
    if (handle < 0) return {.failure = failure_kind(errno, &path)};
    ::fcntl(handle, F_SETFL, flags);
    return {.handle = handle, .failure = std::nullopt};
}

std::string joined(const std::filesystem::path& root, const std::string& below) {
    std::string path = root.string();
    while (!path.empty() && path.back() == '/') path.pop_back();
    return below.empty() ? (path.empty() ? "/" : path) : path + "/" + below;
}

}  // namespace

HostFilesSettings host_files_settings(const EnvironmentLookup& environment,
                                      const std::filesystem::path& working_directory) {
    HostFilesSettings settings;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (letter == 'C') continue;
        const std::string variable = std::string("TORVELIN_DRIVE_") + letter;
        const char* value = environment(variable.c_str());
        if (value == nullptr || *value == '\0') continue;
        settings.drives[letter - 'A'] =
            HostDrive{std::filesystem::absolute(working_directory / value), ""};
    }
    const std::filesystem::path below_root = working_directory.lexically_normal().relative_path();
    std::string current = below_root.string();
    while (!current.empty() && current.back() == '/') current.pop_back();
    settings.drives['C' - 'A'] = HostDrive{"/", current};
    for (int number = 1; number <= 3; ++number) {
        const std::string variable = "TORVELIN_LPT" + std::to_string(number);
        const char* value = environment(variable.c_str());
        settings.printers[number - 1] =
            value != nullptr && *value != '\0'
                ? std::filesystem::path(value)
                : std::filesystem::path("/dev/lp" + std::to_string(number - 1));
    }
    return settings;
}

HostFiles::HostFiles(HostFilesSettings settings) : settings_(std::move(settings)) {}

const HostDrive* HostFiles::drive(char letter) const {
    if (letter < 'A' || letter > 'Z') return nullptr;
    const auto& drive = settings_.drives[letter - 'A'];
    return drive ? &*drive : nullptr;
}

// A letter whose host directory is gone (or was never one) is a drive that does not exist.
std::optional<std::string> HostFiles::current_directory(char letter) const {
    const HostDrive* found = drive(letter);
    if (found == nullptr || !is_drive_directory(found->root)) return std::nullopt;
    std::string reported = found->current_directory;
    for (char& c : reported)
        if (c == '/') c = '\\';
    return reported;
}

std::optional<std::filesystem::path> HostFiles::host_path(const std::string& name) const {
    if (name.size() < 2 || name[1] != ':') return std::nullopt;
    const HostDrive* found = drive(name[0]);
    if (found == nullptr || !is_drive_directory(found->root)) return std::nullopt;
    std::string below = name.substr(2);
    for (char& c : below)
        if (c == '\\') c = '/';
    while (!below.empty() && below.front() == '/') below.erase(0, 1);
    return joined(found->root, below);
}

OpenResult HostFiles::open_for_writing(const std::string& name) {
    const auto path = host_path(name);
    if (!path) return {.failure = FileFailure::invalid_drive};
    return open_path(path->string(), O_WRONLY);
}

// What O_EXCL makes is a new regular file, which never makes an open wait.
OpenResult HostFiles::create(const std::string& name) {
    const auto path = host_path(name);
    if (!path) return {.failure = FileFailure::invalid_drive};
    const std::string host = path->string();
    const int handle =
        ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (handle < 0) return {.failure = failure_kind(errno, &host)};
    return {.handle = handle, .failure = std::nullopt};
}

// A printer that is a plain file collects what is printed after what is already there, as
// paper would.
OpenResult HostFiles::open_printer(int printer_number) {
    if (printer_number < 1 || printer_number > 3) return {.failure = FileFailure::unit_not_present};
    const std::filesystem::path& printer = settings_.printers[printer_number - 1];
    if (printer_refused_ && printer_refused_(printer)) {
        return {.failure = FileFailure::unit_not_present};
    }
    const OpenResult opened = open_path(printer.string(), O_WRONLY | O_APPEND);
    if (!opened.failure) open_printers_[opened.handle] = printer;
    return opened;
}

bool HostFiles::printer_refused(FileHandle handle) const {
    if (!printer_refused_) return false;
    const auto printer = open_printers_.find(handle);
    return printer != open_printers_.end() && printer_refused_(printer->second);
}

bool HostFiles::writable_by_owner(FileHandle handle) const {
    struct stat status {};
    return ::fstat(handle, &status) == 0 && (status.st_mode & S_IWUSR) != 0;
}

bool HostFiles::is_character_device(FileHandle handle) const {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return false;
    return !S_ISREG(status.st_mode);
}

bool HostFiles::unnamed(FileHandle handle) const {
    struct stat status {};
    return ::fstat(handle, &status) == 0 && status.st_nlink == 0;
}

WriteResult HostFiles::write(FileHandle handle, std::span<const std::uint8_t> bytes) {
    WriteResult result;
    if (printer_refused(handle)) {
        result.failure = FileFailure::unit_not_present;
        return result;
    }
    while (result.written < bytes.size()) {
        const ssize_t count =
            ::write(handle, bytes.data() + result.written, bytes.size() - result.written);
        if (count > 0) {
            result.written += static_cast<std::size_t>(count);
        } else if (count == 0) {
            result.failure = FileFailure::no_space;
            break;
        } else if (!retry_call(errno)) {
            end_if_given_up(errno);
            result.failure = failure_kind(errno);
            break;
        }
    }
    return result;
}

std::optional<FileFailure> HostFiles::truncate(FileHandle handle) {
    const off_t position = ::lseek(handle, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(handle, position) != 0) return failure_kind(errno);
    return std::nullopt;
}

// Linux releases the descriptor even when close reports EINTR, so that is no failure.
std::optional<FileFailure> HostFiles::close(FileHandle handle) {
    open_printers_.erase(handle);
    if (::close(handle) != 0 && errno != EINTR) return failure_kind(errno);
    return std::nullopt;
}

}  // namespace torvelin::platform
