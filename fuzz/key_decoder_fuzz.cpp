#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.hpp"
#include "runtime/key_translation.hpp"

// Whatever a terminal sends, split wherever a read may split it: decoding never fails, function
// keys are F1 to F12, and every key translates.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace torvelin;
    static platform::KeyDecoder decoder("xterm");
    auto check = [](const std::vector<platform::KeyEvent>& keys) {
        for (const platform::KeyEvent& key : keys) {
            if (key.key == platform::Key::function && (key.byte < 1 || key.byte > 12)) std::abort();
            const runtime::KeyCode code = runtime::translate_key(key);
            if (code.kind == runtime::KeyCode::Kind::function_key && code.value > 12) std::abort();
        }
    };
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    while (!bytes.empty()) {
        // The first byte of each piece tells how long the piece is.
        const std::size_t length = std::min<std::size_t>(bytes.size() - 1, bytes[0] % 64u);
        check(decoder.feed(bytes.substr(1, length)));
        bytes.remove_prefix(length + 1);
    }
    check(decoder.force());
    return 0;
}
