#pragma once

#include <cstdint>

// The flowchart symbols the add-in treats by name. A symbol's id is its
// AutoShape type, so the same number keys the symbol list, picks a symbol's
// picture and is what a drawn shape reports as its type.
namespace quillfen::SymbolIds {

constexpr std::int16_t kProcess = 61;
constexpr std::int16_t kAlternateProcess = 62;
constexpr std::int16_t kDecision = 63;
constexpr std::int16_t kTerminator = 69;
constexpr std::int16_t kConnector = 73;
constexpr std::int16_t kOffPageConnector = 74;

// Symbol ids run from 1 to this: the AutoShape types the symbol list, its
// pictures and the symbol key know.
constexpr std::int16_t kLastSymbol = 124;

// The short symbol list: the symbols offered when the user has not chosen
// from them all, in their order.
constexpr std::int16_t kCommonSymbols[] = {kProcess, kDecision, kTerminator, kConnector};

}  // namespace quillfen::SymbolIds
