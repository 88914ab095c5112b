// "Did you mean ...?" for names a user typed: the nearest known names by edit distance,
// without regard to case, or the whole list when none is near.
// Threads: any; nothing is shared.
#pragma once
#include <string>
#include <vector>

// Case-insensitive equality of two ASCII-cased names.
bool SameName(const std::string& a, const std::string& b);
// The known names near given, nearest first; empty when none is near enough to suggest.
std::vector<std::string> NearestNames(const std::string& given,
                                      const std::vector<std::string>& known);
// What follows an "unknown ..." message: "; did you mean A or B?" when names are near,
// " (known: A, B, C)" otherwise, " (there are none)" when known is empty.
std::string SuggestionFor(const std::string& given, const std::vector<std::string>& known);
