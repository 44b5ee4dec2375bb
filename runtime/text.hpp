#pragma once

#include <string>

namespace torvelin::runtime {

// A text of the system: bytes of code page 437, never re-encoded inside the run time. Only the
// terminal renderer turns them into UTF-8.
using Text = std::string;

}  // namespace torvelin::runtime
