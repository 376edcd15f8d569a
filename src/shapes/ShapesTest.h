#pragma once

// Shared by the shape engine's tests: a stand-in host with a worksheet, a
// configuration and a symbol list as the add-in would load them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "foundation/CConfig.h"
#include "foundation/CSymbol.h"
#include "foundation/CSymbolData.h"
#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "standin/Application.h"
#include "support/StandinTest.h"

namespace quillfen::testing {

class ShapesTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        UseRowUnit();
    }

    // Restarts the host as another version, with its standard row as unit.
    void UseVersion(const std::string& version) {
        RestartHost(version);
        UseRowUnit();
    }

    void UseRowUnit() {
        MGlobalVariables::GlobalRowHeight = static_cast<float>(app().StandardRowHeight());
    }

    float U() const { return MGlobalVariables::GlobalRowHeight; }

    std::shared_ptr<excel::Worksheet> Sheet() {
        return std::dynamic_pointer_cast<excel::Worksheet>(app().ActiveSheet());
    }

    excel::Shapes& SheetShapes() { return Sheet()->Shapes(); }

    std::shared_ptr<excel::Shape> AddSymbol(long type, float left, float top, float width, float height,
                                            const std::string& text = "") {
        auto shape = SheetShapes().AddShape(type, left, top, width, height);
        if (!text.empty()) shape->TextFrame().Characters()->SetText(text);
        return shape;
    }

    static std::string TextOf(excel::Shape& shape) { return shape.TextFrame().Characters()->Text(); }

    // The configuration's defaults as the shipped file gives them.
    static CConfig Config() {
        CConfig c;
        c.FontName = "Tahoma";
        c.FontSize = 10;
        c.FontBold = false;
        c.FontItalic = false;
        c.HorizontalAlignment = excel::xlHAlignCenter;
        c.VerticalAlignment = excel::xlVAlignCenter;
        c.BranchesUseDefaultFont = false;
        c.BranchFontName = "Tahoma";
        c.BranchFontSize = 8;
        c.BranchFontColor = 0;
        c.AutoSizeHeight = true;
        c.SmartSizing = true;
        c.FlowLineType = excel::msoConnectorElbow;
        c.FlowLineStyle = 1;
        c.FlowDirection = 0;
        c.AlternateProcessDashed = true;
        return c;
    }

    static std::shared_ptr<CSymbol> Symbol(std::int16_t id, std::int16_t style, std::int16_t width,
                                           std::int16_t height) {
        auto s = std::make_shared<CSymbol>();
        s->Symbol_Id = id;
        s->Style_Id = style;
        s->Width = width;
        s->Height = height;
        return s;
    }

    // A few symbols with the sizes of the shipped list.
    static CSymbolData Symbols() {
        CSymbolData data;
        data.AddSymbol(Symbol(61, 43, 8, 2));   // Process
        data.AddSymbol(Symbol(62, 44, 8, 2));   // Alternate Process
        data.AddSymbol(Symbol(63, 45, 8, 4));   // Decision
        data.AddSymbol(Symbol(64, 46, 8, 2));   // Data
        data.AddSymbol(Symbol(65, 43, 8, 2));   // Predefined Process
        data.AddSymbol(Symbol(69, 47, 6, 2));   // Terminator
        data.AddSymbol(Symbol(73, 43, 2, 2));   // Connector
        data.AddSymbol(Symbol(74, 43, 2, 3));   // Off-page Connector
        return data;
    }

    // Whether the error log has a line from that module and procedure.
    static bool Logged(const std::string& module, const std::string& procedure) {
        return Log().find("; " + module + "." + procedure + ";") != std::string::npos;
    }

    // The error log so far ("" when nothing was logged).
    static std::string Log() {
        const std::string path = MErrorHandler::GetLogFilePath();
        return std::filesystem::exists(path) ? ReadFile(path) : "";
    }
};

}  // namespace quillfen::testing
