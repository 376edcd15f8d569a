// Draws a small flowchart with the stand-in's shape painter into a PNG:
// qf_paint_check OUTPUT.png [SCALE] [VERSION] [LEFT TOP WIDTH HEIGHT]
// (the part of the sheet to draw, in points; all of the drawing by default).
// With QF_SHOW_EXTENTS set, each shape's extent is outlined in red.
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "common/CairoPainting.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ColorFormat.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/FillFormat.h"
#include "platform/excel/Font.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/TextFrame.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/pictures/ShapePainter.h"
#include "standin/shapes/StandinShapes.h"

using namespace quillfen;
using ShapePtr = std::shared_ptr<excel::Shape>;

namespace {

// Sets the text through the shape's text frame. With centred left at its default, both the
// horizontal and the vertical alignment get the same code; passing false leaves the frame's own
// alignment as it is.
void Label(const ShapePtr& s, const std::string& text, bool centred = true) {
    s->TextFrame().Characters()->SetText(text);
    if (centred) {
        s->TextFrame().SetHorizontalAlignment(-4108);
        s->TextFrame().SetVerticalAlignment(-4108);
    }
}

// The connector is added with fixed placeholder coordinates, then its two ends are attached to the
// given connection sites of a and b and an end arrowhead is set. The connector is returned so a
// caller can restyle its line.
ShapePtr Connect(excel::Shapes& shapes, long type, const ShapePtr& a, long siteA, const ShapePtr& b, long siteB) {
    ShapePtr c = shapes.AddConnector(type, 0, 0, 10, 10);
    c->ConnectorFormat().BeginConnect(a, siteA);
    c->ConnectorFormat().EndConnect(b, siteB);
    c->Line().SetEndArrowheadStyle(2);
    return c;
}

// Fills the sheet with one fixed test drawing: eight labelled shapes, seven connectors between
// them, two frameless Yes/No text boxes, a wrapped note, and two columns of line samples. Together
// they exercise fills, gradients, shadows, fonts, dash styles and arrowheads in a single picture.
void Build(excel::Shapes& shapes) {
    ShapePtr start = shapes.AddShape(69, 40, 20, 110, 32);
    Label(start, "Start");
    ShapePtr read = shapes.AddShape(61, 30, 80, 130, 44);
    Label(read, "Read the order form and check the customer");
    ShapePtr decide = shapes.AddShape(63, 40, 150, 110, 70);
    Label(decide, "In stock?");
    ShapePtr ship = shapes.AddShape(61, 40, 250, 110, 36);
    Label(ship, "Ship the goods");
    // A grey shadow moved 3 along x and 3 along y, switched on with the value -1.
    ship->Shadow().SetVisible(-1);
    ship->Shadow().SetOffsetX(3);
    ship->Shadow().SetOffsetY(3);
    ship->Shadow().ForeColor().SetRGB(0x808080);
    ShapePtr order = shapes.AddShape(61, 220, 155, 120, 60);
    Label(order, "Order from the supplier");
    // Both colours are set before TwoColorGradient is called, so the gradient runs from this fore
    // colour to the white back colour.
    order->Fill().ForeColor().SetRGB(0xE0C090);
    order->Fill().BackColor().SetRGB(0xFFFFFF);
    order->Fill().TwoColorGradient(1, 1);
    ShapePtr end = shapes.AddShape(69, 40, 320, 110, 32);
    Label(end, "End");
    end->Fill().ForeColor().SetRGB(0x50B000);
    end->TextFrame().Characters()->Font().SetBold(true);
    end->TextFrame().Characters()->Font().SetColor(0xFFFFFF);
    ShapePtr disk = shapes.AddShape(73, 240, 260, 80, 60);
    Label(disk, "Stock");
    ShapePtr styled = shapes.AddShape(64, 220, 20, 110, 50);
    Label(styled, "Styled data");
    // Only VbError is caught, so any other failure while applying the style still ends the
    // program.
    try {
        styled->SetShapeStyle(32);  // a preset with a gradient and a shadow
    } catch (const VbError&) {
        // Hosts before 12 have no style presets.
    }

    // Each step of the main flow runs from site 3 of one shape to site 1 of the next; the side
    // exits use sites 4 and 2 of the decision.
    Connect(shapes, 1, start, 3, read, 1);
    Connect(shapes, 1, read, 3, decide, 1);
    ShapePtr yes = Connect(shapes, 1, decide, 3, ship, 1);
    ShapePtr no = Connect(shapes, 2, decide, 4, order, 2);
    Connect(shapes, 1, ship, 3, end, 1);
    // The return path from the supplier box back to Ship is drawn dashed, so one connector per
    // drawing shows dash style 4.
    ShapePtr back = Connect(shapes, 2, order, 4, ship, 4);
    back->Line().SetDashStyle(4);
    // A curved connector with a different head at each end, its own colour and weight 1.5, so head
    // styles, colour and weight all appear on one curve.
    ShapePtr curve = Connect(shapes, 3, order, 3, disk, 1);
    curve->Line().SetBeginArrowheadStyle(6);
    curve->Line().SetEndArrowheadStyle(4);
    curve->Line().ForeColor().SetRGB(0x0000C0);
    curve->Line().SetWeight(1.5f);

    // Fill and line are turned off with 0, so only the words show. The boxes are placed by hand
    // beside the decision's two exits.
    ShapePtr yesLabel = shapes.AddTextbox(1, 100, 222, 30, 20);
    yesLabel->TextFrame().Characters()->SetText("Yes");
    yesLabel->Fill().SetVisible(0);
    yesLabel->Line().SetVisible(0);
    ShapePtr noLabel = shapes.AddTextbox(1, 160, 165, 30, 20);
    noLabel->TextFrame().Characters()->SetText("No");
    noLabel->Fill().SetVisible(0);
    noLabel->Line().SetVisible(0);

    ShapePtr note = shapes.AddTextbox(1, 360, 20, 130, 60);
    note->TextFrame().Characters()->SetText("A text box: left aligned, wrapped over several lines.");
    note->TextFrame().Characters()->Font().SetName("Tahoma");
    note->TextFrame().Characters()->Font().SetSize(9);
    // AutoSize is switched on last, after the text, font name and size are set.
    note->TextFrame().SetAutoSize(true);

    // Line samples: dashes and heads.
    const long dashes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Twelve horizontal lines, one for each dash code 1 to 12, starting at y 110 and spaced 8
    // apart, so the last one lies at 110 + 11 × 8 = 198.
    float y = 110;
    for (long d : dashes) {
        ShapePtr l = shapes.AddLine(380, y, 480, y);
        l->Line().SetDashStyle(d);
        l->Line().SetWeight(1.5f);
        y += 8;
    }
    // Five lines starting at y 230 and spaced 22 apart (230, 252, 274, 296, 318). Each drops 10
    // along its length and carries the same head at both ends, so every head is seen at a slant.
    const long heads[] = {2, 3, 4, 5, 6};
    y = 230;
    for (long h : heads) {
        ShapePtr l = shapes.AddLine(380, y, 470, y + 10);
        l->Line().SetEndArrowheadStyle(h);
        l->Line().SetBeginArrowheadStyle(h);
        y += 22;
    }
}

}  // namespace

// Returns 2 on bad usage. Returns 1 if the temporary folder cannot be made or the PNG cannot be
// written; otherwise 0.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: qf_paint_check OUTPUT.png [SCALE] [VERSION] [LEFT TOP WIDTH HEIGHT]\n";
        return 2;
    }
    // atof gives 0 for text that is not a number; the scale multiplies every view size below.
    const double scale = argc > 2 ? std::atof(argv[2]) : 2.0;
    std::string root = (std::filesystem::temp_directory_path() / "qf-paint-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside root's own buffer and creates that folder, so
    // afterwards root names the new folder.
    if (!mkdtemp(root.data())) return 1;
    for (const char* d : {"appdata", "documents", "install", "temp"}) std::filesystem::create_directories(root + "/" + d);
    standin::HostOptions options;
    // The host version defaults to 16.0 when no third argument is given.
    options.version = argc > 3 ? argv[3] : "16.0";
    options.folders = {root + "/appdata", root + "/documents", root + "/install", root + "/temp"};
    int rc = 0;
    {
        // The host lives only inside this block, so it is destroyed before remove_all deletes the
        // folders it was given.
        standin::Host host(options);
        host.Install();
        // A reference dynamic_cast throws std::bad_cast if the sheet's Shapes is some other kind;
        // TopLevel is needed below.
        auto& shapes = dynamic_cast<standin::StandinShapes&>(host.App().ActiveWorksheet()->Shapes());
        Build(shapes);
        // Left, top, width and height in points. Only as many entries are replaced as arguments
        // follow VERSION, so "out.png 2 16.0 100 50" moves the origin and keeps the 520 x 370
        // size.
        double view[4] = {0, 0, 520, 370};
        for (int i = 0; i < 4 && argc > 4 + i; ++i) view[i] = std::atof(argv[4 + i]);
        // Pixel size is the view size times the scale, truncated; the defaults give 1040 x 740.
        const int width = static_cast<int>(view[2] * scale), height = static_cast<int>(view[3] * scale);
        generators::Canvas canvas(width, height, {CAIRO_FORMAT_RGB24, generators::Rgb{1, 1, 1}, true});
        cairo_t* cr = canvas.Context();
        cairo_scale(cr, scale, scale);
        // The translation comes after the scale, so it is in points: with left 100 and scale 2,
        // the point x = 100 lands on pixel 0.
        cairo_translate(cr, -view[0], -view[1]);
        // Only the painting loop is timed; building the drawing and writing the file are not
        // included.
        const auto t0 = std::chrono::steady_clock::now();
        for (const auto& s : shapes.TopLevel()) standin::ShapePainter::Paint(cr, *s);
        const auto t1 = std::chrono::steady_clock::now();
        std::cerr << shapes.TopLevel().size() << " shapes painted in "
                  << std::chrono::duration<double, std::milli>(t1 - t0).count() << " ms\n";
        // Any value at all, even an empty one, turns the outlines on.
        if (std::getenv("QF_SHOW_EXTENTS")) {
            cairo_set_source_rgba(cr, 1, 0, 0, 0.5);
            // Dividing by the scale keeps each outline half a pixel wide, whatever the scale.
            cairo_set_line_width(cr, 0.5 / scale);
            for (const auto& s : shapes.TopLevel()) {
                const auto e = standin::ShapePainter::Extent(*s);
                cairo_rectangle(cr, e.left, e.top, e.Width(), e.Height());
                cairo_stroke(cr);
            }
        }
        // A failed write only sets the return code, so the temporary tree is still removed.
        if (!canvas.Write(argv[1])) rc = 1;
    }
    std::filesystem::remove_all(root);
    return rc;
}
