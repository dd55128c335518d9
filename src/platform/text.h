// Small text routines the modules share: ASCII-only, so names and numbers
// read from files, paths and devices behave the same in every locale.
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

// `text` without leading and trailing characters of `blanks`.
std::string_view Trim(std::string_view text, std::string_view blanks = kWhiteSpace);
// ASCII case-insensitive equality; other bytes compare exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);
// The value of one hexadecimal digit (either case); -1 for anything else.
int HexDigitValue(char c);
char LowerAscii(char c);

}  // namespace platform
