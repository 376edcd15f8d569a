/*
 * Parses a template's sheet JSON and lays it onto a worksheet in a fixed order: name, page set-up,
 * column widths, row heights, cells, shapes, then gridlines. Small helpers check each value before
 * it reaches the worksheet: colours are "#RRGGBB" or null, whole numbers are JSON integers that
 * fit a long, and shape positions are finite and within kMaxShapeExtent points. Every refusal from
 * these checks, and every JSON lookup or conversion error, becomes kApplicationDefined with the
 * same message prefix. VbErrors the worksheet raises itself are not caught here.
 */
#include "standin/templates/TemplateSheet.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/excel/Application.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/PageSetup.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Window.h"
#include "platform/excel/Worksheet.h"
#include "runtime/ByteOrderMarks.h"
#include "runtime/VbError.h"
#include "standin/Workbook.h"
#include "standin/drawing/Utf8.h"

namespace quillfen::standin {

namespace {

using Json = nlohmann::json;

[[noreturn]] void Bad(const std::string& why) {
    throw VbError(vberr::kApplicationDefined, "The template's sheet cannot be read: " + why);
}

// "#RRGGBB" to the host's RGB long (red in the low byte); nothing for null.
std::optional<long> Colour(const Json& value) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) Bad("a colour must be \"#RRGGBB\" or null");
    const std::string s = value.get<std::string>();
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        Bad("bad colour \"" + s + "\"");
    long rgb = std::stol(s.substr(1), nullptr, 16);
    // Swaps the outer bytes. "#DCE6F1" parses to 0xDCE6F1; red 0xDC moves to the low byte and blue
    // 0xF1 to the high one, giving 0xF1E6DC.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// A whole number as the host keeps one (a long). Anything else, a fraction
// or a number too large for it, is not something the host could have saved.
long Whole(const Json& object, const char* key, long missing) {
    if (!object.contains(key)) return missing;
    const Json& value = object[key];
    // nlohmann keeps integers above the signed range as unsigned, and get<long> would wrap
    // 18446744073709551615 to -1, hence the extra bound. Fractions, exponents and integers too
    // large for 64 bits parse as floating point and fail is_number_integer.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<long>::max())))
        Bad(std::string("\"") + key + "\" must be a whole number");
    return value.get<long>();
}

excel::CellValue CellValueOf(const Json& value) {
    if (value.is_null()) return std::monostate{};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>();
    // Every JSON number, integer or not, becomes a double, so 12 in a template reads back as 12.0.
    if (value.is_number()) return value.get<double>();
    Bad("a cell value must be a text, number, Boolean or null");
}

// A template's shapes lie within this many points of the sheet's corner and
// are no larger (about 350 m): beyond any sheet a user lays out, and small
// enough that a float holds every position exactly to the hundredth.
constexpr double kMaxShapeExtent = 1e6;

double Number(const Json& shape, const char* key, double lowest) {
    if (!shape.contains(key) || !shape[key].is_number()) Bad(std::string("a shape needs a number \"") + key + "\"");
    const double v = shape[key].get<double>();
    // isfinite catches NaN, which fails both comparisons. The upper bound also rejects values such
    // as 1e39, which the float casts in AddShape would turn into infinity.
    if (!std::isfinite(v) || v < lowest || v > kMaxShapeExtent)
        Bad(std::string("a shape's \"") + key + "\" must be a number from " + std::to_string(static_cast<long>(lowest)) +
            " to " + std::to_string(static_cast<long>(kMaxShapeExtent)) + " points, not " + shape[key].dump());
    return v;
}

void AddShape(excel::Shapes& shapes, const Json& s) {
    if (!s.is_object()) Bad("a shape must be an object");
    const long type = Whole(s, "type", excel::msoAutoShape);
    const float left = static_cast<float>(Number(s, "left", 0));
    const float top = static_cast<float>(Number(s, "top", 0));
    // A line may run up or to the left of its start.
    const double lowest = type == excel::msoLine ? -kMaxShapeExtent : 0;
    const float width = static_cast<float>(Number(s, "width", lowest));
    const float height = static_cast<float>(Number(s, "height", lowest));
    std::shared_ptr<excel::Shape> shape;
    switch (type) {
        case excel::msoAutoShape:
            shape = shapes.AddShape(Whole(s, "autoshape", excel::msoShapeRectangle), left, top, width, height);
            break;
        case excel::msoTextBox:
            shape = shapes.AddTextbox(excel::msoTextOrientationHorizontal, left, top, width, height);
            break;
        case excel::msoLine:
            // AddLine takes the end point, so a line at 10,10 with width -5 and height 20 ends at
            // 5,30.
            shape = shapes.AddLine(left, top, left + width, top + height);
            break;
        default:
            Bad("shape type " + std::to_string(type) + " cannot be part of a template");
    }
    if (s.contains("name") && s["name"].is_string()) shape->SetName(s["name"].get<std::string>());
    // Lines get no text, and an empty "text" leaves the text frame untouched.
    if (type != excel::msoLine && s.contains("text") && s["text"].is_string() && !s["text"].get<std::string>().empty())
        shape->TextFrame().Characters()->SetText(s["text"].get<std::string>());
    if (type != excel::msoLine && s.contains("fill")) {
        // A colour makes the fill visible and solid in that colour, while null hides it; lines
        // skip fill entirely.
        if (auto rgb = Colour(s["fill"])) {
            shape->Fill().SetVisible(excel::msoTrue);
            shape->Fill().Solid();
            shape->Fill().ForeColor().SetRGB(*rgb);
        } else {
            shape->Fill().SetVisible(excel::msoFalse);
        }
    }
    if (s.contains("line")) {
        if (auto rgb = Colour(s["line"])) {
            shape->Line().SetVisible(excel::msoTrue);
            shape->Line().ForeColor().SetRGB(*rgb);
        } else {
            shape->Line().SetVisible(excel::msoFalse);
        }
    }
    if (s.contains("dash")) shape->Line().SetDashStyle(Whole(s, "dash", excel::msoLineSolid));
}

void Rename(excel::Worksheet& sheet, const std::string& name) {
    // A name already in the workbook gets a number, as the host numbers
    // inserted sheets, shortened where the number would make it too long. A
    // name no sheet can have is not one the host could have saved.
    const std::u32string chars = DecodeUtf8(name);
    std::string lastRefusal;
    // Tries the bare name first, then " (2)" up to " (999)". The loop goes on only while the first
    // refusal mentions "already taken"; any other reason stops it at once.
    for (int n = 1; n < 1000; ++n) {
        const std::string suffix = n == 1 ? "" : " (" + std::to_string(n) + ")";
        const size_t room = Workbook::kMaxSheetNameLength - suffix.size();
        try {
            // The name is cut only when numbered, and by code points decoded from UTF-8, so no
            // multi-byte character is split; in the tests a 31-character name becomes its first 27
            // characters plus " (2)". At n == 1 an over-long name is passed whole, so the refusal
            // comes from SetName itself.
            sheet.SetName((chars.size() > room && n > 1 ? EncodeUtf8(chars.substr(0, room)) : name) + suffix);
            return;
        } catch (const VbError& e) {
            // Only the first refusal is kept, so the message explains why the template's own name
            // failed.
            if (n == 1) lastRefusal = e.Description();
            if (lastRefusal.find("already taken") == std::string::npos) break;
        }
    }
    Bad("the sheet cannot be named \"" + name + "\": " + lastRefusal);
}

}  // namespace

void TemplateSheet::Apply(const std::string& json, excel::Worksheet& sheet) {
    Json d;
    try {
        const std::string_view text = SkipByteOrderMarks(json);
        d = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& e) {
        Bad(e.what());
    }
    if (!d.is_object()) Bad("not a JSON object");
    // at() on a missing key and get<>() on a wrong type throw Json exceptions; the catch at the
    // end turns them into the same refusal.
    try {
        if (d.contains("name") && d["name"].is_string()) Rename(sheet, d["name"].get<std::string>());
        if (d.contains("page_setup") && d["page_setup"].is_object()) {
            const auto& page = d["page_setup"];
            if (page.contains("paper_size")) sheet.PageSetup().SetPaperSize(Whole(page, "paper_size", 0));
            if (page.contains("orientation")) sheet.PageSetup().SetOrientation(Whole(page, "orientation", 0));
        }
        // Ranges apply in file order, so a later "C:C" overrides the width an earlier "A:IV" set.
        for (const auto& c : d.value("columns", Json::array()))
            sheet.Range(c.at("range").get<std::string>()).SetColumnWidth(c.at("width").get<double>());
        for (const auto& r : d.value("rows", Json::array()))
            sheet.Range(r.at("range").get<std::string>()).SetRowHeight(r.at("height").get<double>());
        for (const auto& c : d.value("cells", Json::array())) {
            // "address" is used when present, "range" otherwise.
            const std::string where = c.contains("address") ? c["address"].get<std::string>() : c.at("range").get<std::string>();
            auto range = sheet.Range(where);
            // The host saves values cell by cell; only fills cover whole rows,
            // columns or the sheet.
            if (c.contains("value") && !c["value"].is_null() && range.CountLarge() > 1)
                Bad("a value belongs to one cell, not to the range \"" + where + "\"");
            if (c.contains("value")) range.SetValue(CellValueOf(c["value"]));
            if (c.contains("fill")) {
                // A null cell fill leaves the interior as it was, unlike a shape's null fill,
                // which hides the fill.
                if (auto rgb = Colour(c["fill"])) range.Interior().SetColor(*rgb);
            }
        }
        for (const auto& s : d.value("shapes", Json::array())) AddShape(sheet.Shapes(), s);
        if (d.contains("gridlines") && d["gridlines"].is_boolean()) {
            auto& app = sheet.Application();
            auto active = app.ActiveSheet();
            // Gridlines are a window setting, so they are applied only when this worksheet is the
            // active sheet and there is an active window; otherwise the flag has no effect.
            if (active.get() == static_cast<excel::Sheet*>(&sheet))
                if (auto window = app.ActiveWindow()) window->SetDisplayGridlines(d["gridlines"].get<bool>());
        }
    } catch (const Json::exception& e) {
        Bad(e.what());
    }
}

}  // namespace quillfen::standin
