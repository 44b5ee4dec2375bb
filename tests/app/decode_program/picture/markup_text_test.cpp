// Names and words written into a picture or a page: their markup characters never become markup.
#include "app/decode_program/picture/markup_text.hpp"

#include <gtest/gtest.h>

namespace torvelin::app::decode_program {
namespace {

TEST(MarkupText, MarkupCharactersBecomeReferences) {
    EXPECT_EQ(markup_text("<b a=\"1\" c='2'>&amp;</b>"),
              "&lt;b a=&quot;1&quot; c=&#39;2&#39;&gt;&amp;amp;&lt;/b&gt;");
    EXPECT_EQ(markup_text("carte-\xC3\xA9t\xC3\xA9.car"), "carte-\xC3\xA9t\xC3\xA9.car");
}

}  // namespace
}  // namespace torvelin::app::decode_program
