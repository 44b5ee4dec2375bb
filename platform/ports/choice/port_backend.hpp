#pragma once

#include <functional>
#include <memory>

#include "platform/host/environment.hpp"
#include "platform/ports/ports.hpp"
#include "platform/refresh_deadline.hpp"

namespace torvelin::platform {

// The ports the program drives, as the environment chooses them:
//   TORVELIN_PORT       unset, empty or "auto": the machine's parallel ports at their base
//                       addresses; "ppdev:DEVICE": that parallel port at any base address;
//                       "devport": the parallel ports' registers through /dev/port, at the
//                       bases that /proc/ioports gives to a parport, 3BCh, 378h, 278h and those
//                       of TORVELIN_DEVPORT_BASES; "sim:FILE": a simulated connector holding the
//                       card imaged in FILE; "sim:": one with no card.
//   TORVELIN_DEVPORT_BASES  more bases for "devport", decimal or 0x hexadecimal, comma-separated.
//   TORVELIN_PORT_PACE  microseconds between consecutive accesses (default 20 on hardware, no
//                       pacing on the simulator; 0 turns it off).
//   TORVELIN_PORT_LOG   a file to which every access is appended as a line.
// A parallel port named by "ppdev:" is claimed and released once here, so that one that cannot be
// had stops the program now. `stop_waiting` tells a wait for a port that the user ends the
// program. The paced accesses and a wait for a
// port held elsewhere keep `refresh`, when given: the screen is shown on time while they wait.
// Throws SetupError "VARIABLE: FILE: CAUSE" (or "VARIABLE: CAUSE") for a configuration that
// cannot be used; nothing has been shown by then.
std::unique_ptr<Ports> make_ports(const EnvironmentLookup& environment,
                                  std::function<bool()> stop_waiting,
                                  RefreshDeadline* refresh = nullptr);

}  // namespace torvelin::platform
