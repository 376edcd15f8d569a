#pragma once

#include <memory>
#include <string>

namespace quillfen::excel {

class Application;
class Workbook;

enum class SheetKind { Worksheet, Chart };

// A sheet of a workbook: a worksheet or a chart sheet.
class Sheet : public std::enable_shared_from_this<Sheet> {
public:
    virtual ~Sheet() = default;
    virtual SheetKind Kind() const = 0;
    // The host's type name: "Worksheet" or "Chart".
    std::string TypeName() const { return Kind() == SheetKind::Worksheet ? "Worksheet" : "Chart"; }

    virtual std::string Name() = 0;
    virtual void SetName(const std::string& name) = 0;  // raises 1004 for a taken or invalid name
    virtual long Index() = 0;                            // 1-based position in its workbook
    virtual void Activate() = 0;
    // Removes the sheet; its neighbour becomes active. Raises 1004 for the
    // last sheet of a workbook. The handle raises from then on.
    virtual void Delete() = 0;
    virtual Workbook& Parent() = 0;
    virtual excel::Application& Application() = 0;
};

}  // namespace quillfen::excel
