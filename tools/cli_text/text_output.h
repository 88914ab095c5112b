// Texts from plug-ins made safe to print: JSON strings that are always valid UTF-8, and
// plain lines a control character cannot break. Bytes that are not UTF-8 (a lone byte, an
// encoded surrogate left by an unpaired UTF-16 half, an over-long form) become U+FFFD.
// Threads: any; nothing is shared.
#pragma once
#include <string>

// text as a quoted JSON string.
std::string JsonString(const std::string& text);
// text with control characters written as \n, \t, \r or \xNN; a backslash stays as it is,
// as in every Windows path.
std::string PlainText(const std::string& text);
// text with every malformed sequence replaced by U+FFFD.
std::string ValidUtf8(const std::string& text);
// The shortest text that reads back as the same number; whole numbers below 10^10 as digits
// (900000, not 9e+05).
std::string NumberText(double v);
