/*
 * Turns one typed worksheet entry into a flowchart symbol id, or into an action for the reserved
 * words. ParseText resets the state and splits the entry into an upper-cased prefix and trimmed
 * text. It then tries a label prefix, then the reserved words FL, LBL and BR, which open dialogs,
 * and otherwise picks a shape type. The shape type comes from the prefix table, then the special
 * rules, then the keyword table, with process as the last resort. The helpers share m_Prefix,
 * m_Text and m_LastShapeName, so they only give meaningful results after SetPrefixAndText has run
 * inside ParseText.
 */
#include "flowcharting/CTextParser.h"

#include <tuple>
#include <vector>

#include "flowcharting/frmFlowLineInsert.h"
#include "flowcharting/frmInsertTree.h"
#include "flowcharting/frmTextBox.h"
#include "foundation/CConfig.h"
#include "foundation/CSymbolData.h"
#include "foundation/KeywordSearch.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MShapeRanges.h"
#include "foundation/MUtilities.h"
#include "foundation/MWindows.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/os/SystemInfo.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/TextPieces.h"

namespace quillfen {

namespace {

// Returns the service by reference, or throws the VB "object not set" error when the pointer is
// null.
template <class T>
T& Service(T* service) {
    if (service == nullptr) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
    return *service;
}

// With no system service, a default-constructed locale is used for the numeric conversions below.
VbLocale UserLocale() {
    auto* system = platform::Current().system;
    return system ? system->Locale() : VbLocale{};
}

}  // namespace

// The module name is the label passed to Trap by every method here.
CTextParser::CTextParser() : m_ModuleName("CParseText") {}

bool CTextParser::IsNotAlpha(const std::string& text, std::size_t position) {
    return KeywordSearch::IsNotAlpha(text, position);
}

// The shape type starts as process, so an entry handled as a reserved keyword keeps that value.
void CTextParser::ResetProperties() {
    m_Text.clear();
    m_ShapeType = SymbolIds::kProcess;
    m_Prefix.clear();
    m_IsPowerString = false;
    m_IsReserved = false;
    m_LastShapeChanged = false;
    m_LastShapeName.clear();
}

void CTextParser::ParseText(const std::string& sText, const CConfig& oConfig,
                            const std::shared_ptr<excel::Worksheet>& oWks, const RuleTable& arrPrefixes,
                            const RuleTable& arrKeywords, const CSymbolData& oSymbols, const std::string& sCellAddress,
                            const std::string& sLastShapeName, const std::string& sTypedAddress) {
    ResetProperties();
    m_LastShapeName = sLastShapeName;
    // This must come first: both entry checks and every shape-type step read m_Prefix and m_Text.
    SetPrefixAndText(sText, oConfig.PrefixDelimiter, oConfig.Capitalize);
    // A pasted entry's cell is not always the entry cell, which may even hold
    // a value of the same paste still to come: only the entry's own is cleared.
    const std::string& typed = sTypedAddress.empty() ? sCellAddress : sTypedAddress;
    m_IsPowerString = IsPowerStringEntry(oWks, oConfig, sCellAddress, typed);
    // A label entry is never tested as a reserved word, so m_IsReserved stays false for it and a
    // shape type is still computed below.
    if (!m_IsPowerString) m_IsReserved = IsReservedKeyword(oWks, oConfig, sCellAddress, typed);
    if (!m_IsReserved) m_ShapeType = SetShapeType(oConfig, arrPrefixes, arrKeywords, oSymbols);
}

void CTextParser::SetPrefixAndText(const std::string& entry, const std::string& delimiter, bool capitalize) {
    Trap({m_ModuleName, "SetPrefixAndText"}, [&] {
        std::tie(m_Prefix, m_Text) = SplitEntry(entry, delimiter);
        if (capitalize && !m_Text.empty()) m_Text = CapitalizeFirst(m_Text);
    });
}

// Only the first delimiter splits, and an empty delimiter never does. For example, delimiter ":"
// and " lbl : Start here " give {"LBL", "Start here"}.
std::pair<std::string, std::string> CTextParser::SplitEntry(const std::string& entry, const std::string& delimiter) {
    const std::size_t p = delimiter.empty() ? std::string::npos : entry.find(delimiter);
    if (p == std::string::npos) return {"", VbRules::Trim(entry)};
    return {VbRules::UCase(VbRules::Trim(entry.substr(0, p))), VbRules::Trim(entry.substr(p + delimiter.size()))};
}

// True for a prefix LBL with text ("lbl: Go") or for text that is LBL in any case ("lbl", or "x:
// Lbl").
bool CTextParser::MayAddLabel(const std::string& entry, const std::string& delimiter) {
    const auto [prefix, text] = SplitEntry(entry, delimiter);
    if (prefix == "LBL" && !text.empty()) return true;
    return VbRules::UCase(text) == "LBL";
}

bool CTextParser::IsPowerStringEntry(const std::shared_ptr<excel::Worksheet>& oWks, const CConfig& oConfig,
                                     const std::string& sCellAddress, const std::string& sTypedAddress) {
    bool result = false;
    Trap({m_ModuleName, "IsPowerStringEntry"}, [&] {
        // Needs the LBL prefix and non-blank text. The typed cell is cleared, but the box is
        // placed at sCellAddress.
        if (m_Prefix != "LBL" || VbRules::Trim(m_Text).empty()) return;
        result = true;
        excel::Worksheet& sheet = VbRules::Obj(oWks);
        sheet.Range(sTypedAddress).ClearContents();
        // m_Text is already trimmed and, when configured, capitalised.
        AddLabelTextBox(sheet, oConfig, sCellAddress, m_Text);
    });
    return result;
}

bool CTextParser::IsReservedKeyword(const std::shared_ptr<excel::Worksheet>& oWks, const CConfig& oConfig,
                                    const std::string& sCellAddress, const std::string& sTypedAddress) {
    bool result = false;
    Trap({m_ModuleName, "IsReservedKeyword"}, [&] {
        // Prefix is ignored and case does not matter, so "fl", " Fl " and "x: fl" all count as the
        // FL keyword.
        const std::string word = VbRules::UCase(VbRules::Trim(m_Text));
        if (word != "FL" && word != "LBL" && word != "BR") return;
        result = true;
        excel::Worksheet& sheet = VbRules::Obj(oWks);
        sheet.Range(sTypedAddress).ClearContents();
        excel::Application& app = Service(platform::Current().application);
        if (word == "FL") {
            frmFlowLineInsert dialog;
            // Screen updating is on while each modal dialog is shown and switched off again after
            // the FL and LBL dialogs.
            MWindows::SetExcelAsFormParent(dialog.Form().hWnd(), 1, 2);
            app.SetScreenUpdating(true);
            dialog.Display(oWks);
            app.SetScreenUpdating(false);
            dialog.Unload();
        } else if (word == "LBL") {
            frmTextBox dialog;
            MWindows::SetExcelAsFormParent(dialog.Form().hWnd(), 1, 2);
            app.SetScreenUpdating(true);
            dialog.Display();
            app.SetScreenUpdating(false);
            // Only an OK with non-empty text adds a label; Cancel leaves m_Text as the dialog-free
            // value "LBL".
            if (dialog.OK()) {
                m_Text = dialog.TextBoxText();
                if (!m_Text.empty()) AddLabelTextBox(sheet, oConfig, sCellAddress, m_Text);
            }
            dialog.Unload();
        } else if (MShapeRanges::GetNonTemplateShapeCount(1) < 1) {
            MUtilities::MsgBox(
                "There must be at least 1 shape on the current worksheet\r\nto use the Insert Branch feature.",
                ui::vbExclamation | ui::vbOKOnly, "Cannot Insert Branch");
        } else {
            // The global row height is set once, before the first tree dialog needs it.
            if (!MGlobalVariables::IsGlobalRowHeightSet()) MGlobalVariables::SetGlobalRowHeight();
            frmInsertTree dialog;
            MWindows::SetExcelAsFormParent(dialog.Form().hWnd(), 1, 2);
            app.SetScreenUpdating(true);
            dialog.Display(oWks, m_LastShapeName);
            // Also after Cancel: the run continues below what the dialog names.
            m_LastShapeName = dialog.LastShapeName();
            m_LastShapeChanged = true;
            dialog.Unload();
        }
    });
    return result;
}

void CTextParser::AddLabelTextBox(excel::Worksheet& oWks, const CConfig& oConfig, const std::string& sCellAddress,
                                  const std::string& sText) {
    // The box starts at the cell's top-left corner at 100 by 25.5 points and is then auto-sized to
    // its text.
    const excel::Range cell = oWks.Range(sCellAddress);
    std::shared_ptr<excel::Shape> box = oWks.Shapes().AddTextbox(
        excel::msoTextOrientationHorizontal, static_cast<float>(cell.Left()), static_cast<float>(cell.Top()), 100,
        25.5F);
    std::shared_ptr<excel::Characters> characters = box->TextFrame().Characters();
    characters->SetText(sText);
    excel::Font& font = characters->Font();
    font.SetName(oConfig.BranchFontName);
    font.SetBold(oConfig.BranchFontBold);
    font.SetItalic(oConfig.BranchFontItalic);
    font.SetSize(oConfig.BranchFontSize);
    font.SetColor(oConfig.BranchFontColor);
    // Versions below 12 only have the legacy TextFrame auto-size. Newer ones turn off word wrap so
    // the shape grows to fit each line instead of wrapping at 100 points.
    if (MGlobalVariables::ExcelVersion < 12) {
        box->TextFrame().SetAutoSize(true);
    } else {
        box->TextFrame2().SetWordWrap(excel::msoFalse);
        box->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
    }
    box->ZOrder(excel::msoBringToFront);
    // xlMove makes the label move with the cells underneath without being resized by them.
    box->SetPlacement(excel::xlMove);
    box->Line().SetVisible(excel::msoFalse);
}

std::int16_t CTextParser::SetShapeType(const CConfig& oConfig, const RuleTable& arrPrefixes,
                                       const RuleTable& arrKeywords, const CSymbolData& oSymbols) {
    // If a step fails, Trap returns process as the type.
    return Trap({m_ModuleName, "SetShapeType"}, SymbolIds::kProcess, [&] {
        std::int16_t result = 0;
        // Each step returns a value below 1 for "no match", which hands over to the next. The
        // prefix table is only searched when a prefix was given.
        if (!m_Prefix.empty()) result = SetShapeTypeFromPrefix(arrPrefixes);
        if (result < 1) result = SetShapeTypeFromSpecialRules(oConfig, oSymbols);
        if (result < 1) result = SetShapeTypeFromKeywordSearch(arrKeywords);
        if (result < 1) result = SymbolIds::kProcess;
        return result;
    });
}

std::int16_t CTextParser::SetShapeTypeFromPrefix(const RuleTable& arrPrefixes) {
    // A table without rows has nothing to find: no failure, no log line.
    return Trap({m_ModuleName, "SetShapeTypeFromPrefix"}, std::int16_t{0}, [&] {
        for (const RuleRow& row : arrPrefixes) {
            // Column 2 holds the prefix text and column 1 the symbol id. The first matching row
            // wins, and its id is converted with the user's locale.
            if (VbRules::TextEquals(row[2], m_Prefix)) return VbRules::CInt(row[1], UserLocale());
        }
        return std::int16_t{0};
    });
}

std::int16_t CTextParser::SetShapeTypeFromSpecialRules(const CConfig& oConfig, const CSymbolData& oSymbols) {
    return Trap({m_ModuleName, "SetShapeTypeFromSpecialRules"}, std::int16_t{0}, [&]() -> std::int16_t {
        const std::string t = VbRules::Trim(m_Text);
        // The question mark is looked for in the untrimmed text before the numeric test, so "12?"
        // becomes a decision when that option is on.
        if (m_Text.find('?') != std::string::npos && oConfig.QuestionMarkIsDecision) return SymbolIds::kDecision;
        if (!t.empty() && VbRules::IsNumeric(t, UserLocale())) {
            // Exists gives a negative value when the symbol is missing. For example, "42" with the
            // off-page option on but no off-page symbol, and the on-page option on, yields
            // kConnector.
            if (oConfig.OffPageReference && oSymbols.Exists(SymbolIds::kOffPageConnector) >= 0)
                return SymbolIds::kOffPageConnector;
            if (oConfig.OnPageReference) return SymbolIds::kConnector;
            // Numeric text with both reference options off skips the on-page test and goes on to
            // the keyword search.
            return 0;
        }
        if (IsOnPageConnector(t)) return SymbolIds::kConnector;
        return 0;
    });
}

bool CTextParser::IsOnPageConnector(const std::string& text) {
    return Trap({m_ModuleName, "IsOnPageConnector"}, false, [&] {
        // At most two characters that upper-casing leaves unchanged. "A1" and "B" qualify; "ab"
        // does not.
        return CharCount(text) <= 2 && VbRules::UCase(text) == text;
    });
}

std::int16_t CTextParser::SetShapeTypeFromKeywordSearch(const RuleTable& arrKeywords) {
    return Trap({m_ModuleName, "SetShapeTypeFromKeywordSearch"}, std::int16_t{0}, [&] {
        const std::string u = VbRules::UCase(VbRules::Trim(m_Text));
        // The keyword table is matched against the upper-cased, trimmed text. The id is read from
        // column 1 of the first matching row.
        if (const RuleRow* row = KeywordSearch::FirstMatch(u, arrKeywords)) return VbRules::CInt((*row)[1], UserLocale());
        return std::int16_t{0};
    });
}

}  // namespace quillfen
