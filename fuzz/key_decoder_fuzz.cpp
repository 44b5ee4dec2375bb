#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.hpp"
#include "runtime/input/key_translation.hpp"

namespace {

using torvelin::platform::KeyDecoder;
using torvelin::platform::KeyEvent;

void add(std::vector<KeyEvent>& keys, const std::vector<KeyEvent>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
}

// The keys of the bytes cut into pieces of these lengths (0: the bytes whole), the held rest
// taken at the end.
std::vector<KeyEvent> keys_of(KeyDecoder& decoder, std::string_view bytes, std::size_t piece) {
    std::vector<KeyEvent> keys;
    while (!bytes.empty()) {
        const std::size_t length = piece == 0 ? bytes.size() : std::min(piece, bytes.size());
        add(keys, decoder.feed(bytes.substr(0, length)));
        bytes.remove_prefix(length);
    }
    add(keys, decoder.force());
    return keys;
}

}  // namespace

// Whatever a terminal sends, however the reads cut it: decoding never fails, the keys are the
// same whether the bytes arrive whole, a byte at a time or in pieces, function keys are F1 to
// F12, and every key translates.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvelin;
    // Made once, as making one reads the terminal's description; force() leaves nothing held,
    // so each decoding starts afresh.
    static KeyDecoder decoder("xterm");
    decoder.force();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<KeyEvent> whole = keys_of(decoder, bytes, 0);
    if (keys_of(decoder, bytes, 1) != whole) std::abort();
    // A piece length from the input itself, so that a fault found is found again from it.
    const std::size_t piece = size == 0 ? 1 : 2 + data[0] % 15u;
    if (keys_of(decoder, bytes, piece) != whole) std::abort();
    for (const KeyEvent& key : whole) {
        if (key.key == platform::Key::function && (key.byte < 1 || key.byte > 12)) std::abort();
        const runtime::KeyCode code = runtime::translate_key(key);
        if (code.kind == runtime::KeyCode::Kind::function_key && code.value > 12) std::abort();
    }
    return 0;
}
