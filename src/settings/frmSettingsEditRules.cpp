// What a cell edit of the symbol grid may commit: names, prefixes and
// keyword lists are normalised, prefixes stay clear of the reserved ones and
// unique, keywords unique among the rows.
#include <vector>

#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbRules.h"
#include "settings/frmSettings.h"
#include "shapes/SymbolGridLists.h"

namespace quillfen {

namespace {

// Column positions follow the order of the AddCol calls in InitializeGrid: order, symbol_id,
// style_id, display_name, prefix, keywords.
constexpr long kColOrder = 1;
constexpr long kColStyleId = 3;
constexpr long kColDisplayName = 4;
constexpr long kColPrefix = 5;
constexpr long kColKeywords = 6;
using SymbolGridLists::kStylePictureBase;

// Prefixes the add-in gives its own shapes.
constexpr const char* kReservedPrefixes[] = {"SHP", "TB", "LBL", "FL", "GFX", "PIC", "VSM"};

// The non-empty entries of a comma-separated list, trimmed and upper-cased.
std::vector<std::string> KeywordList(const std::string& list) {
    // The loop runs while start <= size, so a trailing comma still gives one more, empty, part,
    // which is dropped. For example " if , ,whether," gives IF and WHETHER, and an empty string
    // gives no entries.
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string part = VbRules::UCase(VbRules::Trim(std::string_view(list).substr(start, end - start)));
        if (!part.empty()) out.push_back(std::move(part));
        start = end + 1;
    }
    return out;
}

}  // namespace

// Sets edit.result only where a rule applies. The style case leaves it as the grid passed it.
// Normalised text goes back through edit.newValue.
void frmSettings::iGridShapes_BeforeCommitEdit(ui::GridCommitEdit& edit) {
    Trap({m_ModuleName, "iGridShapes_BeforeCommitEdit"}, [&] {
        switch (edit.col) {
            case kColOrder:
                MUtilities::MsgBox(std::string("To change the order of Prefix and Keyword evaluation,") + "\r\n" +
                                       "please use the Up and Down arrows to the right of the grid.",
                                   ui::vbOKOnly, "Quillfen");
                // Typing an order would bypass the exchange in cmdMove_Click, which keeps the
                // orders 1 to n.
                edit.result = ui::kCommitRefuse;
                return;
            case kColStyleId:
                // The combo value is the style id shifted by kStylePictureBase, so subtracting it
                // gives the id to preview.
                ShowStylePreview(VbRules::CLng(edit.newValue.ToDouble()) - kStylePictureBase);
                return;
            case kColDisplayName: {
                const std::string name = VbRules::Trim(edit.newText);
                // A blank name is still accepted and only warned about.
                edit.result = ui::kCommitAccept;
                edit.newValue = name;
                if (name.empty())
                    MUtilities::MsgBox(std::string("Note: Leaving this field blank will result in no description ") +
                                           "\r\n" + "next to the symbol when you generate a symbol key.",
                                       ui::vbOKOnly | ui::vbExclamation, "Warning - Blank Symbol Name");
                return;
            }
            case kColPrefix: {
                std::string prefix = VbRules::UCase(VbRules::Trim(edit.newText));
                edit.newValue = prefix;
                // A blank prefix commits as empty, without a delimiter.
                if (prefix.empty()) return;
                const std::string& d = m_Config.PrefixDelimiter;
                // Appends the delimiter unless it is already there. With the ":" of the tests,
                // "sh" becomes "SH:" and "SH:" stays as typed.
                if (prefix.size() < d.size() || prefix.compare(prefix.size() - d.size(), d.size(), d) != 0)
                    prefix += d;
                edit.newValue = prefix;
                for (const char* reserved : kReservedPrefixes) {
                    // Reserved names are compared with the delimiter attached, so both "shp" and
                    // "vsm:" are caught.
                    if (prefix != reserved + d) continue;
                    MUtilities::MsgBox(prefix + " is reserved. Please choose a different prefix.",
                                       ui::vbOKOnly | ui::vbExclamation, "Reserved Prefix");
                    edit.result = ui::kCommitKeepEditing;
                    return;
                }
                ui::Grid& grid = *iGridShapes;
                for (long r = 1; r <= grid.RowCount(); ++r) {
                    if (r == edit.row) continue;
                    // Other rows show their prefix with the delimiter, as FillRow writes it. A row
                    // with an empty stored prefix shows the delimiter alone, so typing ":"
                    // elsewhere counts as a duplicate. The edited row is skipped, so re-entering
                    // its own prefix passes.
                    if (VbRules::UCase(VbRules::Trim(grid.CellText(r, "prefix"))) != prefix) continue;
                    MUtilities::MsgBox(std::string("Duplicate Prefix found.") + "\r\n" +
                                           "The prefix you entered is the same as the prefix for " +
                                           grid.CellText(r, "display_name"),
                                       ui::vbOKOnly | ui::vbExclamation, "Duplicate Prefix");
                    edit.result = ui::kCommitKeepEditing;
                    return;
                }
                return;
            }
            case kColKeywords: {
                std::string keywords = VbRules::UCase(VbRules::Trim(edit.newText));
                // DuplicateKeywordFound rewrites keywords into its joined form before the check,
                // so the normalised list is what goes into newValue.
                if (DuplicateKeywordFound(edit.row, keywords)) edit.result = ui::kCommitKeepEditing;
                edit.newValue = keywords;
                return;
            }
            default:
                // Width, height and any other column are taken as typed, without trimming.
                edit.result = ui::kCommitAccept;
                return;
        }
    });
}

bool frmSettings::DuplicateKeywordFound(long row, std::string& keywords) {
    return Trap({m_ModuleName, "DuplicateKeywordFound"}, false, [&] {
        // A blank list returns false and leaves keywords as passed in.
        if (VbRules::Trim(keywords).empty()) return false;
        const std::vector<std::string> list = KeywordList(keywords);
        std::string joined;
        // Joined with bare commas, which drops blank entries and spaces. Repeats within the list
        // are kept, so "ask,ask" stays ASK,ASK.
        for (const std::string& k : list) joined += (joined.empty() ? "" : ",") + k;
        keywords = joined;
        ui::Grid& grid = *iGridShapes;
        for (long r = 1; r <= grid.RowCount(); ++r) {
            if (r == row) continue;
            const std::string other = VbRules::UCase(VbRules::Trim(grid.CellText(r, "keywords")));
            if (other.empty()) continue;
            const std::vector<std::string> used = KeywordList(other);
            // Whole entries are compared, so BEG does not clash with BEGIN. The first clash shows
            // one message and ends the search. When an error is trapped, the result is false.
            for (const std::string& k : list) {
                for (const std::string& u : used) {
                    if (u != k) continue;
                    MUtilities::MsgBox("The keyword " + k + " is already used by another symbol.",
                                       ui::vbOKOnly | ui::vbExclamation, "Duplicate keyword found");
                    return true;
                }
            }
        }
        return false;
    });
}

}  // namespace quillfen
