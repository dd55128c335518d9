// The shared text routines: what counts as blank, case only for ASCII, and
// hexadecimal digits of either case.
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(Text, TrimTakesTheBlanksItIsGiven) {
    EXPECT_EQ(platform::Trim(" \t\r\nname \v\f"), "name");
    EXPECT_EQ(platform::Trim("  \t "), "");
    EXPECT_EQ(platform::Trim(""), "");
    EXPECT_EQ(platform::Trim(" a b "), "a b");
    // An INI value keeps its line end when only spaces and tabs are blank.
    EXPECT_EQ(platform::Trim(" \tvalue\r", " \t"), "value\r");
}

TEST(Text, CaseIsIgnoredOnlyForAsciiLetters) {
    EXPECT_TRUE(platform::EqualsNoCase("Profile1", "pROFILE1"));
    EXPECT_FALSE(platform::EqualsNoCase("profile", "profile1"));
    EXPECT_FALSE(platform::EqualsNoCase("[", "{"));  // 0x5B and 0x7B differ by 0x20 too
    EXPECT_FALSE(platform::EqualsNoCase("\xC3\x84", "\xC3\xA4"));  // Ä and ä are other bytes
    EXPECT_TRUE(platform::EqualsNoCase("", ""));
}

TEST(Text, HexDigitsOfEitherCase) {
    EXPECT_EQ(platform::HexDigitValue('0'), 0);
    EXPECT_EQ(platform::HexDigitValue('9'), 9);
    EXPECT_EQ(platform::HexDigitValue('a'), 10);
    EXPECT_EQ(platform::HexDigitValue('F'), 15);
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) {
        EXPECT_EQ(platform::HexDigitValue(c), -1) << static_cast<int>(c);
    }
}
