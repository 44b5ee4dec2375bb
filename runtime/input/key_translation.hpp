#pragma once

#include "platform/terminal/key_event.hpp"
#include "runtime/common/key_source.hpp"

namespace torvelin::runtime {

// What a PC key means to the line editor: the character or control code it delivers, a function
// key, a beep, or nothing.
KeyCode translate_key(const platform::KeyEvent& key);

}  // namespace torvelin::runtime
