#include "Suggest.h"

#include <algorithm>
#include <cctype>

namespace quillfen::app {

namespace {

constexpr size_t kMostEdits = 2;
// A word this short is meant as another only one edit away: two would make
// most short words close to one another ("svg" to "jpg").
constexpr size_t kShortWord = 4;
// A word this long at least counts as the start of a longer one.
constexpr size_t kShortestStart = 4;

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Edits from a to b, a swap of two neighbours counting as one; stops
// counting once it is past `most` (the words of a scenario are short, but
// a mistyped one may be a whole line).
size_t Edits(const std::string& a, const std::string& b, size_t most) {
    const size_t n = a.size(), m = b.size();
    if ((n > m ? n - m : m - n) > most) return most + 1;
    std::vector<std::vector<size_t>> d(n + 1, std::vector<size_t>(m + 1));
    for (size_t i = 0; i <= n; ++i) d[i][0] = i;
    for (size_t j = 0; j <= m; ++j) d[0][j] = j;
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            const size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[n][m];
}

}  // namespace

std::vector<std::string> CloseTo(const std::string& word, const std::vector<std::string>& candidates) {
    const std::string w = Lower(word);
    std::vector<std::string> close;
    for (const auto& candidate : candidates) {
        const std::string c = Lower(candidate);
        const bool starts = std::min(w.size(), c.size()) >= kShortestStart &&
                            (c.compare(0, w.size(), w) == 0 || w.compare(0, c.size(), c) == 0);
        const size_t most = w.size() <= kShortWord ? 1 : kMostEdits;
        if (starts || Edits(w, c, most) <= most) close.push_back(candidate);
    }
    return close;
}

std::string Listed(const std::vector<std::string>& words, const std::string& last) {
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? " " + last + " " : ", ";
        out += words[i];
    }
    return out;
}

std::string CloseOnes(const std::string& word, const std::vector<std::string>& candidates, const std::string& more) {
    const auto close = CloseTo(word, candidates);
    std::string out = close.empty() ? "" : "; did you mean " + Listed(close, "or") + "?";
    if (!more.empty()) out += (close.empty() ? "; " : " ") + more;
    return out;
}

std::string CloseOrAll(const std::string& word, const std::vector<std::string>& candidates, const std::string& kind) {
    const std::string close = CloseOnes(word, candidates);
    return close.empty() ? "; the " + kind + " are " + Listed(candidates) : close;
}

}  // namespace quillfen::app
