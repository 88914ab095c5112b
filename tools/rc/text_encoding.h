// Conversion of script bytes to UTF-16, by the script's code page
// (#pragma code_page: 65001 is UTF-8; 1252, the default, is Windows Western).
#pragma once
#include <string>
#include <string_view>

namespace rc {

constexpr int kCodePageUtf8 = 65001;
constexpr int kCodePageWestern = 1252;

// Throws std::invalid_argument for malformed UTF-8.
std::u16string DecodeToUtf16(std::string_view bytes, int codePage);
void AppendCodePoint(std::u16string& out, char32_t codePoint);

}  // namespace rc
