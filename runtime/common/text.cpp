/*
 * Joins two texts, checking the combined length before building the result; exactly 32767 bytes
 * still pass.
 */
#include "runtime/common/text.hpp"

#include "runtime/common/run_time_error.hpp"

namespace torvelin::runtime {

Text join_texts(const Text& head, const Text& tail) {
    if (head.size() + tail.size() > max_text_length) raise_error(Error::illegal_function_call);
    return head + tail;
}

}  // namespace torvelin::runtime
