#include "platform/ports/parallel/port_holders.hpp"

#include <string_view>
#include <system_error>

namespace torvelin::platform {

namespace {

constexpr std::string_view shares_nothing = "lets no other user share the port";

// The first user the driver lists on the port; an exclusive user is the only one.
std::string listed_user(const std::filesystem::path& driver_dir, int number) {
    const auto devices = driver_dir / ("parport" + std::to_string(number)) / "devices";
    std::error_code error;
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
    if (std::string_view(user).starts_with("ppdev")) {
        const std::string device = "/dev/parport" + std::to_string(*number);
        return user + ", a program on " + device + " that " + std::string(shares_nothing) +
               " (lsof " + device + " names it)";
    }
    if (std::string_view(user).starts_with("lp")) {
        return user + ", the printer driver lp, which " + std::string(shares_nothing);
    }
    return (user.empty() ? "another program or driver" : user) + ", which " +
           std::string(shares_nothing);
}

}  // namespace torvelin::platform
