/*
 * Joins two texts, refusing a result longer than max_text_length with error 5.
 */
#include "runtime/text.hpp"

#include "runtime/run_time_error.hpp"

namespace torvelin::runtime {

Text join_texts(const Text& head, const Text& tail) {
    if (head.size() + tail.size() > max_text_length) raise_error(5);
    return head + tail;
}

}  // namespace torvelin::runtime
