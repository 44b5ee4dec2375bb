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
std::string made_visible(std::string_view text);

}  // namespace torvelin::encoding
