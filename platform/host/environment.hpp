#pragma once

#include <functional>

namespace torvelin::platform {

// Looks an environment variable up as getenv does: its value, or null when it is not set. The
// host is built from the environment through this, so that tests can give their own.
using EnvironmentLookup = std::function<const char*(const char*)>;

}  // namespace torvelin::platform
