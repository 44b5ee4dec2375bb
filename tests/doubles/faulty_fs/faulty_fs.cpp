// A file system that misbehaves as some real ones do, for runs of the built program in it: one
// flat directory whose files live in memory, and faults that the kernel would not make on a
// local disk. It mounts itself on the directory given and serves until it is unmounted or gets
// SIGTERM.
//
//   torvelin_faulty_fs MOUNTPOINT [FAULT...]
//     close=ERRNO   every close of a file written to fails with ERRNO (as NFS reports a full
//                   disk at the close): ENOSPC, EDQUOT, EFBIG or EIO
//     write=ERRNO   every write fails with ERRNO (EINTR: a driver that is always interrupted)
//     read=ERRNO    every read fails with ERRNO
#define FUSE_USE_VERSION 31

#include <fuse3/fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct Faults {
    int close = 0;
    int write = 0;
    int read = 0;
};

Faults faults;
std::mutex lock;
std::map<std::string, std::string> files;  // by name, without the leading '/'
std::map<std::string, bool> written;       // since the last close

int errno_named(const std::string& name) {
    const std::pair<const char*, int> known[] = {
        {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG}, {"EIO", EIO}, {"EINTR", EINTR}};
    for (const auto& [text, number] : known)
        if (name == text) return number;
    std::fprintf(stderr, "faulty_fs: unknown errno %s\n", name.c_str());
    std::exit(2);
}

std::string name_of(const char* path) {
    return path[0] == '/' ? std::string(path + 1) : std::string(path);
}

int get_attributes(const char* path, struct stat* status, fuse_file_info*) {
    std::memset(status, 0, sizeof *status);
    if (std::strcmp(path, "/") == 0) {
        status->st_mode = S_IFDIR | 0777;
        status->st_nlink = 2;
        return 0;
    }
    const std::lock_guard guard(lock);
    const auto found = files.find(name_of(path));
    if (found == files.end()) return -ENOENT;
    status->st_mode = S_IFREG | 0666;
    status->st_nlink = 1;
    status->st_size = static_cast<off_t>(found->second.size());
    return 0;
}

int read_directory(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
                   fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOTDIR;
    fill(buffer, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(buffer, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
    const std::lock_guard guard(lock);
    for (const auto& [name, bytes] : files)
        fill(buffer, name.c_str(), nullptr, 0, FUSE_FILL_DIR_PLUS);
    return 0;
}

int create_file(const char* path, mode_t, fuse_file_info* info) {
    const std::lock_guard guard(lock);
    files[name_of(path)];
    info->direct_io = 1;
    return 0;
}

int open_file(const char* path, fuse_file_info* info) {
    const std::lock_guard guard(lock);
    if (files.find(name_of(path)) == files.end()) return -ENOENT;
    if ((info->flags & O_TRUNC) != 0) files[name_of(path)].clear();
    // Every write reaches the file system, as on a network one without a cache.
    info->direct_io = 1;
    return 0;
}

int read_file(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    if (faults.read != 0) return -faults.read;
    const std::lock_guard guard(lock);
    const std::string& bytes = files[name_of(path)];
    if (offset >= static_cast<off_t>(bytes.size())) return 0;
    const size_t count = std::min(size, bytes.size() - static_cast<size_t>(offset));
    std::copy_n(bytes.begin() + offset, count, buffer);
    return static_cast<int>(count);
}

int write_file(const char* path, const char* buffer, size_t size, off_t offset, fuse_file_info*) {
    if (faults.write != 0) return -faults.write;
    const std::lock_guard guard(lock);
    std::string& bytes = files[name_of(path)];
    if (bytes.size() < static_cast<size_t>(offset) + size) bytes.resize(offset + size);
    std::copy_n(buffer, size, bytes.begin() + offset);
    written[name_of(path)] = true;
    return static_cast<int>(size);
}

int truncate_file(const char* path, off_t size, fuse_file_info*) {
    const std::lock_guard guard(lock);
    files[name_of(path)].resize(static_cast<size_t>(size));
    return 0;
}

// A close is the file system's flush: its error is close's.
int flush_file(const char* path, fuse_file_info*) {
    const std::lock_guard guard(lock);
    const bool was_written = written[name_of(path)];
    written[name_of(path)] = false;
    return was_written && faults.close != 0 ? -faults.close : 0;
}

int remove_file(const char* path) {
    const std::lock_guard guard(lock);
    return files.erase(name_of(path)) == 1 ? 0 : -ENOENT;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: torvelin_faulty_fs MOUNTPOINT [close=ERRNO] [write=ERRNO] [read=ERRNO]\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string fault = argv[i];
        if (fault.starts_with("close=")) {
            faults.close = errno_named(fault.substr(6));
        } else if (fault.starts_with("write=")) {
            faults.write = errno_named(fault.substr(6));
        } else if (fault.starts_with("read=")) {
            faults.read = errno_named(fault.substr(5));
        } else {
            std::fprintf(stderr, "faulty_fs: unknown fault %s\n", fault.c_str());
            return 2;
        }
    }
    fuse_operations operations{};
    operations.getattr = get_attributes;
    operations.readdir = read_directory;
    operations.create = create_file;
    operations.open = open_file;
    operations.read = read_file;
    operations.write = write_file;
    operations.truncate = truncate_file;
    operations.flush = flush_file;
    operations.unlink = remove_file;
    // In the foreground, one thread, others allowed in (the program may run as another user).
    std::vector<char*> arguments = {argv[0],
                                    argv[1],
                                    const_cast<char*>("-f"),
                                    const_cast<char*>("-s"),
                                    const_cast<char*>("-o"),
                                    const_cast<char*>("allow_other")};
    return fuse_main(static_cast<int>(arguments.size()), arguments.data(), &operations, nullptr);
}
