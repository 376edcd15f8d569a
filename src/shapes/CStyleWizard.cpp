#include "shapes/CStyleWizard.h"

#include <memory>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/CIniSymbolDataAccess.h"
#include "foundation/CSymbolData.h"
#include "foundation/MShapeRanges.h"
#include "foundation/SymbolIds.h"
#include "foundation/Trap.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Application.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "shapes/CFlowLineFormatter.h"
#include "shapes/CShapeFormatter.h"

namespace quillfen {

namespace {

constexpr const char* kSymbolKey = "Flowchart Key";

bool IsTemplateShape(const std::string& name) {
    // The name is not trimmed: a blank before "TEMPLATE" makes a shape of the user's.
    return VbRules::UCase(name.substr(0, 8)) == "TEMPLATE";
}

}  // namespace

CStyleWizard::CStyleWizard() : m_ModuleName("CStyleWizard") {}

void CStyleWizard::ApplyDefaultStyles() {
    // Without the host (after shut-down) there is no sheet to restyle.
    if (MGlobalVariables::ExcelApp == nullptr) return;
    std::shared_ptr<excel::Worksheet> sheet;
    // The first member of every group taken apart, in the order of ungrouping.
    std::vector<std::string> ungrouped;

    Trap({m_ModuleName, "ApplyDefaultStyles", kLogOnly}, [&] {
        sheet = std::dynamic_pointer_cast<excel::Worksheet>(MGlobalVariables::ExcelApp->ActiveSheet());
        if (!sheet) throw VbError(13, "Type mismatch");
        excel::Shapes& shapes = sheet->Shapes();

        // Take every group apart, outer ones first, except the symbol key.
        MShapeRanges::TakeGroupsApart(
            shapes, [](excel::Shape& group) { return group.Name() != kSymbolKey; },
            [&](const MShapeRanges::GroupTakenApart& t) { ungrouped.push_back(t.firstMember); });

        auto config = std::make_unique<CConfig>();
        config->LoadConfigData();
        CSymbolData symbols;
        {
            CIniSymbolDataAccess reader;
            reader.SetSymbolData(symbols, true);
        }
        auto formatter = std::make_unique<CShapeFormatter>();
        auto lineFormatter = std::make_unique<CFlowLineFormatter>();

        // Formatting a text box brings it to the front, which moves the
        // shapes behind it down one index: walk the shapes as they stood.
        std::vector<std::shared_ptr<excel::Shape>> all;
        for (long i = 1, count = shapes.Count(); i <= count; ++i) all.push_back(shapes.Item(i));
        for (const std::shared_ptr<excel::Shape>& shape : all) {
            const std::string name = shape->Name();
            if (name == kSymbolKey || IsTemplateShape(name)) continue;
            const long type = shape->Type();
            if (type == excel::msoTextBox) {
                formatter->SetTextBoxFormat(shape, *config);
            } else if (shape->Connector()) {
                lineFormatter->SetFlowLineFormat(shape, *config, false);
            } else if (type == excel::msoLine) {
                lineFormatter->SetLineFormat(shape, *config);
            } else if (type == excel::msoCallout || type == excel::msoAutoShape) {
                const long autoShapeType = shape->AutoShapeType();
                if (type == excel::msoAutoShape && (autoShapeType < 1 || autoShapeType > SymbolIds::kLastSymbol))
                    continue;
                const auto style = symbols.GetStyle(VbRules::CInt(static_cast<double>(autoShapeType)));
                formatter->SetAllFormatSettings(shape, *config, style);
            }
        }
    });

    // Also after a failure: the user's groups are never left taken apart.
    // Innermost groups were taken apart last, so rebuilding from the end
    // restores any nesting; each is tried on its own, so one that cannot be
    // rebuilt keeps no other broken.
    for (auto it = ungrouped.rbegin(); it != ungrouped.rend(); ++it) {
        Trap({m_ModuleName, "ApplyDefaultStyles", kLogOnly}, [&] { sheet->Shapes().Range({*it})->Regroup(); });
    }
}

}  // namespace quillfen
