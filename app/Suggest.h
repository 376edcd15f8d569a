#pragma once

#include <string>
#include <vector>

namespace quillfen::app {

// The candidates a mistyped word was probably meant to be: those within two
// edits of it (a letter added, dropped, changed, or two swapped), letter case
// aside, or that start with it or it with them; in the candidates' order.
std::vector<std::string> CloseTo(const std::string& word, const std::vector<std::string>& candidates);

// "a, b and c"; "" for none.
std::string Listed(const std::vector<std::string>& words, const std::string& last = "and");

}  // namespace quillfen::app
