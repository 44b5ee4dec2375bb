#pragma once

#include <cstdint>

namespace torvelin::testing_support {

// The message id of run-time error `number`, as the catalog numbers its errors (1000h + n): the
// tests name an error by the number that its report shows, not by the run time's own names.
constexpr std::uint16_t message_id_of_error(int number) {
    return static_cast<std::uint16_t>(0x1000 + number);
}

}  // namespace torvelin::testing_support
