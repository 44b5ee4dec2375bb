#pragma once

namespace torvelin::platform {

// Opens the null device on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later takes a standard descriptor's number and receives what is meant for
// standard output, or is read as standard input. A closed input then reads as an input at its
// end, a closed output discards what it is given. Call it before anything opens a file.
void open_closed_standard_descriptors();

}  // namespace torvelin::platform
