#pragma once

#include <string>
#include <string_view>

namespace torvelin::encoding {

// A name or a setting's value as a terminal or a table may show it: nothing in it can move the
// cursor, start an escape sequence, reorder the line or forge another line. Printable ASCII and
// valid UTF-8 characters stay as they are; the rest is written as a C-style escape:
//   \\                        a backslash, so that every escape reads back one way
//   \a \b \t \n \v \f \r      those control characters
//   \xHH                      any other byte below 20h, DEL (7Fh), and every byte that is not
//                             part of valid UTF-8 (so C1 controls sent as one byte, 80h-9Fh)
//   \uHHHH                    a control or direction-changing character written in UTF-8: the C1
//                             controls U+0080-U+009F, the direction marks, embeddings, overrides
//                             and isolates, and the line and paragraph separators
//
// A terminal in a locale of one byte a character (ISO-8859-1 and the like) takes every byte from
// 80h up as a character of its own, and 80h-9Fh as C1 controls: there, bytes A0h-FFh stay as
// they are and 80h-9Fh are written \xHH, so that a UTF-8 name cannot slip a C1 control in
// through its second byte.
enum class TerminalBytes { utf8, single_byte };

// How a terminal in a locale of that character set (its codeset, as nl_langinfo gives it) takes
// the bytes: UTF-8 for UTF-8 and for ASCII (the C locale's, whose terminals are UTF-8 nearly
// always) or no codeset at all, one byte a character for any other.
TerminalBytes terminal_bytes_of(std::string_view codeset);

std::string made_visible(std::string_view text, TerminalBytes bytes = TerminalBytes::utf8);

}  // namespace torvelin::encoding
