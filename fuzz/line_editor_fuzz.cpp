// Random keys for the line editor, on a real screen over an in-memory display: it must never
// crash, the line never exceeds 255 bytes, and the cursor stays within the line and the screen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/common/run_time_error.hpp"
#include "runtime/input/line_editor.hpp"
#include "tests/support/editing_rig.hpp"

namespace {

using torvelin::runtime::KeyCode;

void require(bool holds) {
    if (!holds) std::abort();
}

// The first byte picks the standard handles; then each pair of bytes is one key: the first
// says what kind of key and whether it starts a new waiting group, the second is its value.
void play(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const bool input_is_console = (data[0] & 1) == 0;
    const bool output_is_console = (data[0] & 2) == 0;
    torvelin::testing_support::EditingRig rig(input_is_console, output_is_console);
    if ((data[0] & 4) != 0) rig.screen.toggle_printer_echo();
    rig.screen.move_cursor({1 + data[0] % 24, 1 + (data[0] >> 3) % 81});
    torvelin::runtime::LineEditor editor(
        rig.screen, rig.keys, rig.events, [&rig] { rig.display.bell(); }, input_is_console);

    for (std::size_t at = 1; at + 1 < size; at += 2) {
        const std::uint8_t how = data[at];
        const std::uint8_t value = data[at + 1];
        KeyCode key{KeyCode::Kind::byte, value};
        switch (how & 0x0F) {
            case 0:
                key = {KeyCode::Kind::function_key, static_cast<std::uint8_t>(1 + value % 12)};
                break;
            case 1:
                key = {KeyCode::Kind::beep, 0};
                break;
            case 2:
                key = {KeyCode::Kind::ignored, 0};
                break;
            default:
                break;
        }
        if ((how & 0x80) != 0 || at == 1) {
            rig.keys.press(key);
        } else {
            rig.keys.append(key);
        }
    }

    rig.keys.at_read = [&] {
        require(editor.line().size() <= torvelin::runtime::LineEditor::max_line_length);
        require(editor.cursor_index() <= editor.line().size());
        const auto cursor = rig.screen.cursor();
        require(cursor.row >= 1 && cursor.row <= 25 && cursor.column >= 1 && cursor.column <= 81);
    };
    while (!rig.keys.played()) {
        try {
            const auto line = editor.edit();
            require(line.size() <= torvelin::runtime::LineEditor::max_line_length);
        } catch (const torvelin::runtime::BreakStop&) {
        } catch (const torvelin::testing_support::ScriptEnded&) {
            break;
        } catch (const torvelin::runtime::RunTimeError&) {
            break;  // the end of a redirected input
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    play(data, size);
    return 0;
}
