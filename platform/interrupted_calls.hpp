#pragma once

#include <atomic>
#include <cerrno>

namespace torvelin::platform {

// A system call that a signal interrupted (EINTR) is made again: the program's handlers run at
// any time and ask nothing against the call. Not once the program is asked to end, since a
// faulty file system or a driver that waits may interrupt every try, and the end must not wait
// on them. The entry hands over the request to watch, the signal flags' termination request,
// once; until then (and in the other programs) every interrupted call is made again.
void end_retries_when(const std::atomic<bool>& ending_requested);

// Whether a call that failed with `error` is made again.
bool retry_call(int error);

// Thrown where a call is not made again for that reason, by the callers that would otherwise
// report the interruption as a failure: it unwinds to the termination that was asked for.
struct CallEndedByTermination {};

// For a caller whose call failed with `error` after retry_call(): an EINTR then means the call
// was given up for the termination, whose own way out is taken.
inline void end_if_given_up(int error) {
    if (error == EINTR) throw CallEndedByTermination{};
}

}  // namespace torvelin::platform
