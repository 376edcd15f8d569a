#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CSymbol.h"

namespace quillfen {

// The symbols one command works with, in the order they were added. It holds
// the records themselves, not copies: a change made through the record that
// GetSymbol answers is seen by every later lookup. The same id may be held
// twice; every lookup answers from the first.
class CSymbolData {
public:
    // Room for NewSize symbols; 0 or less does nothing.
    void SetSize(int32_t NewSize);
    int32_t Count() const;
    void AddSymbol(std::shared_ptr<CSymbol> NewSymbol);
    // Index of the first symbol with that id, or -1.
    int16_t Exists(int16_t SymbolId) const;
    // The held record, or a fresh Process record (not added) for an id not held.
    std::shared_ptr<CSymbol> GetSymbol(int16_t SymbolId) const;
    // The lookups below answer a fixed default for an id not held.
    int16_t GetStyle(int16_t SymbolId) const;              // 43
    std::string GetDisplayName(int16_t SymbolId) const;   // ""
    int16_t GetMinHeight(int16_t SymbolId) const;          // 2
    int16_t GetWidth(int16_t SymbolId) const;              // 8
    // The largest width held, never below 0.
    int32_t GetMaxWidth() const;

private:
    const std::string m_ModuleName = "CSymbolData";
    std::vector<std::shared_ptr<CSymbol>> m_Symbols;
};

}  // namespace quillfen
