#pragma once

#include <memory>
#include <string>

#include "platform/excel/Range.h"

namespace quillfen::office {
class CommandBars;
}

namespace quillfen::excel {

class ShapeRange;
class Sheet;
class Window;
class Workbook;
class Workbooks;
class Worksheets;

// The spreadsheet program itself.
class Application {
public:
    virtual ~Application() = default;

    // The version text exactly as the host reports it ("9.0" .. "16.0").
    virtual std::string Version() = 0;
    virtual std::string Name() = 0;
    virtual std::string Caption() = 0;
    // The main window's handle; the member exists from version 10 on (438
    // before).
    virtual long Hwnd() = 0;

    // Application-wide switches.
    virtual bool ScreenUpdating() = 0;
    virtual void SetScreenUpdating(bool on) = 0;
    virtual bool EnableEvents() = 0;
    virtual void SetEnableEvents(bool on) = 0;
    virtual bool DisplayAlerts() = 0;
    virtual void SetDisplayAlerts(bool on) = 0;

    virtual excel::Workbooks& Workbooks() = 0;
    // The active workbook's worksheets; raises 1004 when no workbook is open.
    virtual excel::Worksheets& Worksheets() = 0;
    // Nothing (null) when there is none.
    virtual std::shared_ptr<Workbook> ActiveWorkbook() = 0;
    virtual std::shared_ptr<Sheet> ActiveSheet() = 0;
    virtual std::shared_ptr<excel::Window> ActiveWindow() = 0;
    // Nothing when the active sheet is not a worksheet.
    virtual Range ActiveCell() = 0;
    virtual Range Selection() = 0;
    // Selection.ShapeRange: the selected shapes of the active sheet; raises
    // 438 when the selection is cells.
    virtual std::shared_ptr<ShapeRange> SelectionShapeRange() = 0;

    virtual double InchesToPoints(double inches) = 0;
    // WorksheetFunction.CountA: the cells of the range holding a value.
    virtual double CountA(const Range& range) = 0;
    virtual office::CommandBars& CommandBars() = 0;

    // The standard font of new workbooks.
    virtual std::string StandardFont() = 0;
    virtual double StandardFontSize() = 0;
};

}  // namespace quillfen::excel
