#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/excel/EventConnection.h"

namespace quillfen::excel {

class Application;
class Sheet;
class Sheets;
class Window;
class Worksheets;

// An open workbook.
class Workbook : public std::enable_shared_from_this<Workbook> {
public:
    virtual ~Workbook() = default;
    virtual std::string Name() = 0;
    virtual excel::Sheets& Sheets() = 0;
    virtual excel::Worksheets& Worksheets() = 0;
    virtual std::shared_ptr<Sheet> ActiveSheet() = 0;
    virtual std::shared_ptr<excel::Window> Window() = 0;
    virtual void Activate() = 0;
    // Closes the workbook (BeforeClose first; a handler may cancel). The
    // handle raises from then on.
    virtual void Close(bool saveChanges) = 0;
    virtual excel::Application& Application() = 0;

    // Events, raised only while the application's EnableEvents is on. A
    // handler that sets cancel to true stops the action.
    virtual EventConnection OnBeforeClose(std::function<void(bool& cancel)> handler) = 0;
    virtual EventConnection OnBeforePrint(std::function<void(bool& cancel)> handler) = 0;
    virtual EventConnection OnBeforeSave(std::function<void(bool saveAsUI, bool& cancel)> handler) = 0;
};

}  // namespace quillfen::excel
