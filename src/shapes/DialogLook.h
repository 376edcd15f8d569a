#pragma once

namespace quillfen::ui {
class ControlFactory;
class Form;
class Line;
class PushButton;
}  // namespace quillfen::ui

// The frame the shape engine's dialogs share: colours, push buttons and the
// shadow below and right of their outline.
namespace quillfen::DialogLook {

// Colours as the system writes them (&H00BBGGRR&).
constexpr long kWindow = 0x00D8E9EC;
constexpr long kPanel = 0x00F2F5F6;
constexpr long kBox = 0x00FDFDFD;
constexpr long kOutline = 0x009C9B91;
constexpr long kHeading = 0x00D54600;
constexpr long kRule = 0x00BFD0D0;
constexpr long kPaletteBack = 0x00FAFAFA;
constexpr long kWhite = 0x00FFFFFF;
constexpr long kShadowInner = 12570320;
constexpr long kShadowOuter = 13689059;
constexpr long kButtonDown = 15133676;
constexpr long kButtonTransparent = 14215660;

// The installed control factory; raises 91 when there is none.
ui::ControlFactory& Controls();

void PlaceLine(ui::Line& line, double x1, double y1, double x2, double y2, long colour);
// A frame push button: 1110 x 315 twips at (left, top).
void SetUpButton(ui::PushButton& button, const char* caption, double left, double top);

struct ShadowLines {
    ui::Line* lineBottom1;
    ui::Line* lineBottom2;
    ui::Line* lineRight1;
    ui::Line* lineRight2;
};

// The shadow of a dialog whose boxes sit on the window inside four outline
// lines: places and shows the shadow lines in pixels from the outline's
// first points. Every step ignores its failure; the window's scale is what
// it was afterwards.
void DrawBorderLineShadow(ui::Form& form, ui::Line& bdrLeft, ui::Line& bdrRight, ui::Line& bdrTop,
                          ui::Line& bdrBottom, const ShadowLines& shadow);

}  // namespace quillfen::DialogLook
