/*
 * Ranks known names by how few letter edits separate them from what was typed, and words the
 * result as the tail of an error message. SuggestionFor asks NearestNames, which scores each known
 * name with Distance; letters are compared through Fold, so a difference in case costs nothing.
 * When no name is close enough, the message lists everything known instead.
 */
#include "suggest.h"

#include <algorithm>
#include <cctype>

namespace {

// std::tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
// be; hence the unsigned char.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Levenshtein distance of the case-folded texts, with an adjacent swap counted once.
std::size_t Distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> prev2(b.size() + 1), prev(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = Fold(a[i - 1]) == Fold(b[j - 1]);
            row[j] = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
            // "Nosie" against "Noise" costs 1 through this case, where two substitutions would
            // cost 2.
            if (i > 1 && j > 1 && Fold(a[i - 1]) == Fold(b[j - 2]) &&
                Fold(a[i - 2]) == Fold(b[j - 1]))
                row[j] = std::min(row[j], prev2[j - 2] + 1);
        }
        prev2.swap(prev);
        prev.swap(row);
    }
    // The last swap moved the finished row into prev; an empty a leaves the initial row there,
    // giving b.size().
    return prev[b.size()];
}

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Fold(x) == Fold(y); });
}

std::vector<std::string> NearestNames(const std::string& given,
                                      const std::vector<std::string>& known) {
    // Typed names are short; past a third of the name's letters wrong it is another word.
    const std::size_t allowed = std::max<std::size_t>(1, (given.size() + 2) / 3);
    std::vector<std::pair<std::size_t, std::string>> nearest;
    for (const std::string& name : known) {
        // A name begun and mistyped ("Nosie" for NoiseSize) is near its beginning.
        std::size_t d = Distance(given, name);
        // "Nosie" is 5 edits from NoiseSize but 1 from "Noise", so it scores 2, just within the (5
        // + 2) / 3 = 2 allowed.
        if (given.size() < name.size())
            d = std::min(d, Distance(given, name.substr(0, given.size())) + 1);
        if (d <= allowed) nearest.emplace_back(d, name);
    }
    // Stable, so names equally near stay in the order of known.
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (const auto& [d, name] : nearest)
        if (d == nearest.front().first && out.size() < 3) out.push_back(name);
    return out;
}

std::string SuggestionFor(const std::string& given, const std::vector<std::string>& known) {
    if (known.empty()) return " (there are none)";
    const std::vector<std::string> nearest = NearestNames(given, known);
    std::string listed;
    const std::vector<std::string>& names = nearest.empty() ? known : nearest;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        listed += (i == 0 ? "" : (last && !nearest.empty() ? " or " : ", ")) + names[i];
    }
    return nearest.empty() ? " (known: " + listed + ")" : "; did you mean " + listed + "?";
}
