#include "platform/interrupted_calls.hpp"

namespace torvelin::platform {
namespace {

std::atomic<const std::atomic<bool>*> watched{nullptr};

}  // namespace

void end_retries_when(const std::atomic<bool>& ending_requested) {
    watched.store(&ending_requested);
}

bool retry_call(int error) {
    if (error != EINTR) return false;
    const std::atomic<bool>* ending = watched.load();
    return ending == nullptr || !ending->load();
}

}  // namespace torvelin::platform
