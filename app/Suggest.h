#pragma once

#include <string>
#include <vector>

namespace quillfen::app {

// The candidates a mistyped word was probably meant to be: those within two
// edits of it (a letter added, dropped, changed, or two swapped; one for a
// word of four letters or fewer), letter case aside, or that start with it
// or it with them; in the candidates' order.
std::vector<std::string> CloseTo(const std::string& word, const std::vector<std::string>& candidates);

// "a, b and c"; "" for none.
std::string Listed(const std::vector<std::string>& words, const std::string& last = "and");

// What a message says of a word that is none of the candidates: "; did you
// mean a or b?" naming the close ones, then "; " + `more` when given.
std::string CloseOnes(const std::string& word, const std::vector<std::string>& candidates,
                      const std::string& more = "");
// The close ones, or all of them when none is close: "; the KIND are a, b and c".
std::string CloseOrAll(const std::string& word, const std::vector<std::string>& candidates, const std::string& kind);

}  // namespace quillfen::app
