// Outside text in messages: quoted, and never a raw control byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/quote.h"

namespace {

struct quote_case {
    const char* text;
    // The expected bytes in full. Text opens in '...', and bytes that can't be shown go in $'...',
    // so a lone newline gives an empty pair first: ''$'\n'.
    const char* quoted;
};

class Quote : public testing::TestWithParam<quote_case> {};

TEST_P(Quote, ShowsTheTextPrintably)
{
    char out[128];
    EXPECT_STREQ(quote_text(out, sizeof out, GetParam().text), GetParam().quoted);
}

// Valid UTF-8 such as \xc3\xa9 passes unchanged, while \xc2\x9b, also well formed, encodes a C1
// control and is escaped in octal. That literal is split before "1m" because the hex escape would
// otherwise take in the 1.
INSTANTIATE_TEST_SUITE_P(Texts, Quote,
                         testing::Values(quote_case{"02-30-96", "'02-30-96'"},
                                         quote_case{"", "''"},
                                         quote_case{"it's", "'it'\\''s'"},
                                         quote_case{"a\033]0;x\007b", "'a'$'\\033'']0;x'$'\\a''b'"},
                                         quote_case{"\n", "''$'\\n'"},
                                         quote_case{"caf\xc3\xa9", "'caf\xc3\xa9'"},
                                         quote_case{"bad\xff\xfe", "'bad'$'\\377\\376'"},
                                         quote_case{"\xc2\x9b" "1m", "''$'\\302\\233''1m'"},
                                         quote_case{"\xe2\x82", "''$'\\342\\202'"},
                                         quote_case{"\xed\xa0\x80", "''$'\\355\\240\\200'"},
                                         quote_case{"x\x7f", "'x'$'\\177'"}));

TEST(QuoteCut, ALongTextIsCutAndMarked)
{
    std::string text(200, 'a');
    char out[16];
    // One quote, eleven letters, three dots and the NUL fill the 16 bytes; a cut text gets no
    // closing quote.
    EXPECT_STREQ(quote_text(out, sizeof out, text.c_str()), "'aaaaaaaaaaa...");
}

TEST(QuoteCut, TheWorstCaseFitsItsRoom)
{
    // 0xFF never occurs in UTF-8, so each byte becomes \377, 80 characters before any quotes.
    std::string text(20, '\xff');
    std::string out(quoted_size(text.size()), '\0');
    quote_text(out.data(), out.size(), text.c_str());
    // Going through c_str() drops the unused NULs after the text.
    EXPECT_EQ(std::string(out.c_str()).find("..."), std::string::npos);
}

}  // namespace
