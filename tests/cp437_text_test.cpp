// UTF-8 text to code page 437 for the writers.
#include <gtest/gtest.h>

#include <string>

#include <daycount/platform/cp437_text.h>

#include "platform/core/cp437.h"
#include "support/kit_fixture.h"
#include "support/screen_text.h"

namespace {

std::string convert(const std::string& utf8)
{
    std::string out(utf8.size() + 1, '\xAA');
    const size_t length = cp437_from_utf8(out.data(), out.size(), utf8.c_str());
    EXPECT_EQ(out[length], '\0');
    out.resize(length);
    return out;
}

// Every byte's glyph as the display table gives it comes back as that byte,
// but for the glyphs of the bytes the writers skip or end a text with, and
// the blanks of 0x00 and 0xFF, which are the ASCII space.
TEST(Cp437FromUtf8, EveryGlyphOfTheTableGivesItsByte)
{
    for (int byte = 0; byte < 256; ++byte) {
        std::string want(1, static_cast<char>(byte));
        if (byte == 7 || byte == 8 || byte == 10 || byte == 13)
            want = "?";
        if (byte == 0 || byte == 0xFF)
            want = " ";
        EXPECT_EQ(convert(cp437_utf8[byte]), want) << "byte " << byte;
    }
}

struct text_case {
    const char* utf8;
    const char* cp437;
};

class Cp437Text : public testing::TestWithParam<text_case> {};

TEST_P(Cp437Text, Converts)
{
    EXPECT_EQ(convert(GetParam().utf8), GetParam().cp437);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp437Text,
    testing::Values(
        text_case{"", ""},
        text_case{"caf\xc3\xa9", "caf\x82"},                             // é
        text_case{"//Ycaf\xc3\xa9 //Wok", "//Ycaf\x82 //Wok"},           // codes kept
        text_case{"\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97", "\xc9\xcd\xbb"},  // ╔═╗
        text_case{"\xe2\x98\xba\xe2\x8c\x82\xe2\x96\xa0", "\x01\x7f\xfe"},  // ☺⌂■
        text_case{"a\nb\r\x07\x08\x7f", "a\nb\r\x07\x08\x7f"},          // ASCII as is
        text_case{"\xe2\x80\xa2\xe2\x97\x98\xe2\x97\x99\xe2\x99\xaa", "????"},  // •◘◙♪
        text_case{"\xe2\x82\xac 5", "? 5"},                              // € has no glyph
        text_case{"\xf0\x9f\x98\x80!", "?!"},                            // nor an emoji
        text_case{"\xc2\xa0", "?"},                                      // nor U+00A0
        text_case{"\xff" "a\x80" "b", "?a?b"},                           // stray bytes
        text_case{"\xe2\x95" "A", "?A"},                                 // cut short
        text_case{"\xc3", "?"},                                          // cut by the end
        text_case{"\xc0\xaf", "??"},                                     // overlong
        text_case{"\xe0\x80\xaf", "???"},                                // overlong
        text_case{"\xed\xa0\x80", "???"},                                // surrogate
        text_case{"\xf4\x90\x80\x80", "????"}));                         // past U+10FFFF

TEST(Cp437FromUtf8, ASmallBufferTakesWhatFitsAndIsTerminated)
{
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(cp437_from_utf8(out, sizeof out, "\xc3\xa9t\xc3\xa9s"), 3u);
    EXPECT_STREQ(out, "\x82t\x82");
    EXPECT_EQ(cp437_from_utf8(out, 1, "abc"), 0u);
    EXPECT_STREQ(out, "");
    out[0] = 'x';
    EXPECT_EQ(cp437_from_utf8(out, 0, "abc"), 0u);
    EXPECT_EQ(out[0], 'x');
}

// What a Linux program writes is what the screen shows.
class Cp437Window : public kit_test {};

TEST_F(Cp437Window, AWindowShowsTheUtf8TextItWasGiven)
{
    const char* text = "Gr\xc3\xbc\xc3\x9f" "e \xe2\x99\xa5 \xc2\xbd\xc2\xb0";  // Grüße ♥ ½°
    char line[64];
    cp437_from_utf8(line, sizeof line, text);
    ASSERT_EQ(win_create(win, 10, 3, 40, 8, 1, 15, 2, 3), 0);
    win_puts(win, place_left, 2, 1, 14, line);
    win_show(win);
    EXPECT_EQ(rows(11, 5, 20, 5), text);
}

}  // namespace
