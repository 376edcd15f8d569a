/*
 * Keeps an ordered list of shared symbol records and answers lookups by id. Every field getter
 * goes through Exists, a linear scan that stops at the first match. When the id is not held, each
 * getter answers a fixed default, and GetSymbol builds a new Process record instead. Nothing is
 * ever removed or reordered, so an index from Exists stays valid as symbols are added.
 */
#include "foundation/CSymbolData.h"

#include <algorithm>
#include <limits>

#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "runtime/VbRules.h"

namespace quillfen {

void CSymbolData::SetSize(int32_t NewSize) {
    if (NewSize <= 0) return;
    m_Symbols.reserve(static_cast<size_t>(NewSize));
}

int32_t CSymbolData::Count() const { return static_cast<int32_t>(m_Symbols.size()); }

void CSymbolData::AddSymbol(std::shared_ptr<CSymbol> NewSymbol) {
    Trap({m_ModuleName, "AddSymbol", kLogOnly}, [&] {
        // Lookups read every held record, so an empty reference is refused here.
        VbRules::Obj(NewSymbol);
        m_Symbols.push_back(NewSymbol);
    });
}

int16_t CSymbolData::Exists(int16_t SymbolId) const {
    // The scan is capped at 32767 entries so the index always fits the int16_t result; a symbol
    // held past that cap is never found and reads as -1.
    const size_t limit = std::min(m_Symbols.size(), static_cast<size_t>(std::numeric_limits<int16_t>::max()));
    for (size_t i = 0; i < limit; ++i)
        if (m_Symbols[i]->Symbol_Id == SymbolId) return static_cast<int16_t>(i);
    return -1;
}

std::shared_ptr<CSymbol> CSymbolData::GetSymbol(int16_t SymbolId) const {
    int16_t i = Exists(SymbolId);
    if (i >= 0) return m_Symbols[static_cast<size_t>(i)];
    auto process = std::make_shared<CSymbol>();
    process->Symbol_Id = SymbolIds::kProcess;
    process->Style_Id = 43;
    process->Width = 8;
    process->Height = 2;
    process->Display_Name = "Process";
    return process;
}

int16_t CSymbolData::GetStyle(int16_t SymbolId) const {
    int16_t i = Exists(SymbolId);
    return i >= 0 ? m_Symbols[static_cast<size_t>(i)]->Style_Id : int16_t{43};
}

std::string CSymbolData::GetDisplayName(int16_t SymbolId) const {
    int16_t i = Exists(SymbolId);
    return i >= 0 ? m_Symbols[static_cast<size_t>(i)]->Display_Name : std::string();
}

int16_t CSymbolData::GetMinHeight(int16_t SymbolId) const {
    int16_t i = Exists(SymbolId);
    return i >= 0 ? m_Symbols[static_cast<size_t>(i)]->Height : int16_t{2};
}

int16_t CSymbolData::GetWidth(int16_t SymbolId) const {
    int16_t i = Exists(SymbolId);
    return i >= 0 ? m_Symbols[static_cast<size_t>(i)]->Width : int16_t{8};
}

int32_t CSymbolData::GetMaxWidth() const {
    // Starting at 0 means a list holding only negative widths, such as the -3 in the tests,
    // answers 0.
    int32_t widest = 0;
    for (const auto& s : m_Symbols)
        if (s->Width > widest) widest = s->Width;
    return widest;
}

}  // namespace quillfen
