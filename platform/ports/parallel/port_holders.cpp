/*
 * Turns the driver's listing of a port's users into a phrase for an error message. The listed name
 * is looked up first and its prefix then picks the wording; a listing that names nobody or cannot
 * be read falls through to the general wording, so it never becomes an error of its own.
 */
#include "platform/ports/parallel/port_holders.hpp"

#include <string_view>
#include <system_error>

#include "language/words.hpp"

namespace torvelin::platform {

// Said on standard error, in the user's language.
using language::in_users_language::words;

namespace {

// The first user the driver lists on the port; an exclusive user is the only one.
std::string listed_user(const std::filesystem::path& driver_dir, int number) {
    const auto devices = driver_dir / ("parport" + std::to_string(number)) / "devices";
    std::error_code error;
    // A missing or unreadable directory sets error instead of throwing, so the body is skipped and
    // no name is returned.
    for (std::filesystem::directory_iterator entry(devices, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_directory(error)) return entry->path().filename().string();
    }
    return {};
}

}  // namespace

std::string exclusive_holder_text(const std::filesystem::path& driver_dir,
                                  std::optional<int> number) {
    const std::string user = number ? listed_user(driver_dir, *number) : "";
    // With ppdev0 on port 0 the device is /dev/parport0, which fills both places marked {2}.
    if (std::string_view(user).starts_with("ppdev")) {
        const std::string device = "/dev/parport" + std::to_string(*number);
        return language::fill(words("{1}, a program on {2} that lets no other user share the "
                                    "port (lsof {2} names it)"),
                              {user, device});
    }
    if (std::string_view(user).starts_with("lp")) {
        return language::fill(
            words("{1}, the printer driver lp, which lets no other user share the port"), {user});
    }
    return language::fill(words("{1}, which lets no other user share the port"),
                          {user.empty() ? std::string(words("another program or driver")) : user});
}

}  // namespace torvelin::platform
