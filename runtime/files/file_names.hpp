#pragma once

#include <cstddef>
#include <optional>

#include "platform/host/file_system.hpp"
#include "runtime/common/text.hpp"
#include "runtime/files/device_words.hpp"

namespace torvelin::runtime {

// The name buffer holds this many characters before its terminating NUL.
inline constexpr std::size_t name_buffer_length = 129;

// What a name given to open file stands for: a device name, kept as it was given, or the
// normalised name that the file system receives and that tells the open files apart. Either way
// at most name_buffer_length bytes; name.c_str() is the NUL-terminated form the system is given.
struct ClassifiedName {
    std::optional<DeviceWord> device;
    Text name;
};

// The device name test, then for every other name the normalisation: the drive, the current
// directory of that drive unless the name starts at the root, letters a to z upper-cased, "."
// and ".." resolved, the 8.3 rule with its inserted dot and dropped extension characters.
// Raises 64 for a name the rules refuse (wildcards included), 68 when the drive whose current
// directory is needed does not exist.
// Nothing is opened or created.
ClassifiedName classify_name(const Text& name, const platform::FileSystem& files);

}  // namespace torvelin::runtime
