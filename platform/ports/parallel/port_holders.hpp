#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace torvelin::platform {

// Who holds parallel port parportN for itself alone, as its driver lists the port's users under
// driver_dir (parportN/devices/NAME, one directory per user): "ppdev0, a program on
// /dev/parport0 that lets no other user share the port (lsof /dev/parport0 names it)", "lp0, the
// printer driver lp, which lets no other user share the port", or "another program or driver,
// ..." when the listing names nobody or cannot be read (or the port's number is not known). The
// kernel names the user's driver, never the process: a program on the device shows as ppdevN.
std::string exclusive_holder_text(const std::filesystem::path& driver_dir,
                                  std::optional<int> number);

}  // namespace torvelin::platform
