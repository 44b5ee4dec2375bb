// Any line of up to 255 bytes against any list of up to eight targets: the conversion must end
// in one of its three outcomes, deliver one value of the right type per target when the line
// fits, nothing otherwise, and raise no error but overflow and type mismatch.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "runtime/numbers/value_conversion.hpp"

using torvelin::runtime::Conversion;
using torvelin::runtime::convert_line;
using torvelin::runtime::TargetType;
using torvelin::runtime::Text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte: bits 0-2 the number of targets, bits 3-7 their types (1 = text).
    const unsigned target_count = data[0] & 7u;
    std::vector<TargetType> targets;
    for (unsigned i = 0; i < target_count; ++i) {
        targets.push_back((data[0] >> (3 + i % 5)) & 1u ? TargetType::text : TargetType::single);
    }
    const std::size_t line_size = std::min<std::size_t>(size - 1, 255);
    const std::string_view line(reinterpret_cast<const char*>(data + 1), line_size);

    const Conversion conversion = convert_line(line, targets);
    switch (conversion.outcome) {
        case Conversion::Outcome::fits:
            if (conversion.values.size() != targets.size() || conversion.message_id != 0) {
                std::abort();
            }
            for (std::size_t i = 0; i < targets.size(); ++i) {
                const auto& value = conversion.values[i];
                if (targets[i] == TargetType::text) {
                    const Text* text = std::get_if<Text>(&value);
                    if (text == nullptr || text->size() > line.size()) std::abort();
                } else {
                    const float* single = std::get_if<float>(&value);
                    if (single == nullptr || !std::isfinite(*single)) std::abort();
                }
            }
            break;
        case Conversion::Outcome::does_not_fit:
            if (!conversion.values.empty() || conversion.message_id != 0) std::abort();
            break;
        case Conversion::Outcome::error:
            if (!conversion.values.empty() ||
                (conversion.message_id != 0x1006 && conversion.message_id != 0x100D)) {
                std::abort();
            }
            break;
        default:
            std::abort();
    }
    return 0;
}
