// Drawing shapes into a picture: a hundred shapes of a flowchart (fifty
// symbols with text, every third with a shadow, and the flow lines between
// them), as the shape painter draws them for a capture (the behaviour is
// checked by ShapePainterTest.AHundredShapesWithTextShadowsAndFlowLinesAllPaint);
// measuring text; and the picture of a symbol holding a long entry.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHost.h"
#include "platform/excel/Characters.h"
#include "platform/excel/ConnectorFormat.h"
#include "platform/excel/LineFormat.h"
#include "platform/excel/ShadowFormat.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/TextFrame2.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/drawing/FontTextMeasurer.h"
#include "standin/pictures/ShapePainter.h"
#include "standin/pictures/SheetPicture.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::bench {
namespace {

void PaintAHundredShapes(benchmark::State& state) {
    BenchHost host;
    excel::Shapes& shapes = host.Host().ActiveWorksheet()->Shapes();
    std::vector<std::shared_ptr<excel::Shape>> all, symbols;
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(20 + (i % 10) * 90), y = static_cast<float>(20 + (i / 10) * 90);
        auto s = shapes.AddShape(i % 2 ? 61 : 63, x, y, 70, 40);
        s->TextFrame().Characters()->SetText("Step number " + std::to_string(i));
        s->Shadow().SetVisible(i % 3 == 0 ? -1 : 0);
        s->Shadow().SetOffsetX(2);
        s->Shadow().SetOffsetY(2);
        if (!symbols.empty()) {
            auto c = shapes.AddConnector(2, 0, 0, 1, 1);
            c->ConnectorFormat().BeginConnect(symbols.back(), 3);
            c->ConnectorFormat().EndConnect(s, 1);
            c->Line().SetEndArrowheadStyle(2);
            all.push_back(c);
        }
        symbols.push_back(s);
        all.push_back(s);
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1880, 960);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, 2, 2);
        for (const auto& s : all) {
            cairo_save(cr);
            standin::ShapePainter::Paint(cr, dynamic_cast<standin::StandinShape&>(*s));
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::ClobberMemory();
    }
    cairo_surface_destroy(surface);
    state.counters["shapes"] = static_cast<double>(all.size());
}
BENCHMARK(PaintAHundredShapes)->Unit(benchmark::kMillisecond);

// Measuring a line in a font whose name is as long as the argument (a user
// may type any text into the font box): the name is looked at once, not
// on every measurement.
void MeasureInALongFontName(benchmark::State& state) {
    standin::FontSpec font{std::string(static_cast<size_t>(state.range(0)), 'x'), 8};
    const standin::TextMeasurer& measurer = standin::FontTextMeasurer::Instance();
    double width = 0;
    for (auto _ : state) {
        width += measurer.TextWidth("Is step 5 done?", font);
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(MeasureInALongFontName)->Arg(6)->Arg(100000)->Arg(1000000);

// Save as Picture of a symbol whose entry is as long as the argument, in
// words: the symbol keeps its width and grows tall with the wrapped text,
// so the picture is drawn in many tiles, and each of them shows a few of
// the text's lines.
void PictureOfALongEntry(benchmark::State& state) {
    BenchHost host;
    auto sheet = host.Host().ActiveWorksheet();
    const std::string words[] = {"receive", "order", "check", "credit", "ship", "items", "claim", "invoice"};
    std::string text;
    for (size_t i = 0; text.size() < static_cast<size_t>(state.range(0)); ++i) {
        if (!text.empty()) text += ' ';
        text += words[(i * 7 + i / 3) % 8];
    }
    text.resize(static_cast<size_t>(state.range(0)));
    auto symbol = sheet->Shapes().AddShape(67, 30, 105, 120, 40);
    symbol->TextFrame2().SetWordWrap(excel::msoTrue);
    symbol->TextFrame().Characters()->SetText(text);
    symbol->TextFrame2().SetAutoSize(excel::msoAutoSizeShapeToFitText);
    const std::vector<std::shared_ptr<standin::StandinShape>> shapes{std::dynamic_pointer_cast<standin::StandinShape>(symbol)};
    for (auto _ : state) {
        auto picture = standin::SheetPicture::OfShapes(*sheet, shapes, false);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["height_pt"] = symbol->Height();
}
BENCHMARK(PictureOfALongEntry)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillfen::bench
