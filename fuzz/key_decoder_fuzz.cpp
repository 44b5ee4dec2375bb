#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/terminal/key_decoder.hpp"
#include "runtime/input/key_translation.hpp"

// Whatever a terminal sends, split wherever a read may split it: decoding never fails, function
// keys are F1 to F12, and every key translates. The input is sent several times in a row through
// one decoder, so that what a piece leaves behind meets what follows, as in a long session,
// and a fault found is still found again from its one input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvelin;
    // Made once, as making one reads the terminal's description; what an input leaves held
    // is taken before the next one starts.
    static platform::KeyDecoder decoder("xterm");
    decoder.force();
    auto check = [](const std::vector<platform::KeyEvent>& keys) {
        for (const platform::KeyEvent& key : keys) {
            if (key.key == platform::Key::function && (key.byte < 1 || key.byte > 12)) std::abort();
            const runtime::KeyCode code = runtime::translate_key(key);
            if (code.kind == runtime::KeyCode::Kind::function_key && code.value > 12) std::abort();
        }
    };
    for (int round = 0; round < 8; ++round) {
        std::string_view bytes(reinterpret_cast<const char*>(data), size);
        while (!bytes.empty()) {
            // The first byte of each piece tells how long the piece is.
            const std::size_t length = std::min<std::size_t>(bytes.size() - 1, bytes[0] % 64u);
            check(decoder.feed(bytes.substr(1, length)));
            bytes.remove_prefix(length + 1);
        }
        if (round % 4 == 3) check(decoder.force());
    }
    return 0;
}
