#include "standin/pictures/ShapePainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "standin/drawing/AutoShapeGeometry.h"
#include "standin/drawing/AutoSizeModel.h"
#include "standin/decoding/PictureDecoder.h"
#include "standin/pictures/TextPainter.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {

// Text alignment (XlHAlign, XlVAlign).
constexpr long kAlignCenter = -4108;
constexpr long kAlignRight = -4152;
constexpr long kAlignBottom = -4107;
constexpr long kAlignDistributed = -4117;

// MsoArrowheadStyle.
constexpr long kHeadTriangle = 2;
constexpr long kHeadOpen = 3;
constexpr long kHeadStealth = 4;
constexpr long kHeadDiamond = 5;
constexpr long kHeadOval = 6;

// MsoLineDashStyle: round dots have round caps.
constexpr long kDashRoundDot = 3;

constexpr double kMiterLimit = 8;
// Arrowheads scale with the line, but a thin line still gets a head one can
// see: below this weight they are sized as for this weight.
constexpr double kHeadBaseWeight = 2;
// The begin end's length and width are not kept by the stand-in: medium.
constexpr long kMediumHead = 2;

struct Colour {
    double r = 0;
    double g = 0;
    double b = 0;
};

Colour FromRgb(long rgb) {
    return {(rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0};
}

// A preset path's fill mode as a shade (towards black) or tint (towards
// white) of the fill colour, as the preset modes are defined.
Colour Shaded(Colour c, const char* mode) {
    auto shade = [&](double k) { return Colour{c.r * k, c.g * k, c.b * k}; };
    auto tint = [&](double k) { return Colour{1 - (1 - c.r) * k, 1 - (1 - c.g) * k, 1 - (1 - c.b) * k}; };
    if (std::strcmp(mode, "darken") == 0) return shade(0.6);
    if (std::strcmp(mode, "darkenLess") == 0) return shade(0.8);
    if (std::strcmp(mode, "lighten") == 0) return tint(0.6);
    if (std::strcmp(mode, "lightenLess") == 0) return tint(0.8);
    return c;
}

double Opacity(float transparency) { return 1.0 - std::clamp(static_cast<double>(transparency), 0.0, 1.0); }

GeomPoint Lerp(const GeomPoint& a, const GeomPoint& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Distance(const GeomPoint& a, const GeomPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

void Unite(GeomRect& into, bool& any, const GeomRect& r) {
    if (!any) {
        into = r;
        any = true;
        return;
    }
    into.left = std::min(into.left, r.left);
    into.top = std::min(into.top, r.top);
    into.right = std::max(into.right, r.right);
    into.bottom = std::max(into.bottom, r.bottom);
}

// Where drawing goes: onto the caller's context, or, for Extent, only into
// the bounds of what would be drawn.
class Canvas {
public:
    Canvas(cairo_t* cr, bool measuring, ShapePainter::TextLayouts* layouts)
        : cr_(cr), measuring_(measuring), layouts_(layouts) {}
    cairo_t* cr() const { return cr_; }
    bool Measuring() const { return measuring_; }
    ShapePainter::TextLayouts* Layouts() const { return layouts_; }

    void Fill() {
        if (measuring_) Take(cairo_fill_extents);
        else cairo_fill(cr_);
    }
    void Stroke() {
        if (measuring_) Take(cairo_stroke_extents);
        else cairo_stroke(cr_);
    }
    void TakeRect(const GeomRect& r) { Unite(bounds_, any_, r); }
    bool Any() const { return any_; }
    const GeomRect& Bounds() const { return bounds_; }

private:
    template <class Extents>
    void Take(Extents extents) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        extents(cr_, &x1, &y1, &x2, &y2);
        cairo_new_path(cr_);
        if (x2 > x1 || y2 > y1) Unite(bounds_, any_, GeomRect{x1, y1, x2, y2});
    }

    cairo_t* cr_;
    bool measuring_;
    ShapePainter::TextLayouts* layouts_;
    GeomRect bounds_;
    bool any_ = false;
};

// One drawing of a shape's body: in its own colours, or as the silhouette
// its shadow casts (everything in the shadow's colour).
struct Pass {
    bool shadow = false;
    Colour shadowColour;
};

void SetSource(cairo_t* cr, const Pass& pass, const Colour& c, double alpha) {
    const Colour& use = pass.shadow ? pass.shadowColour : c;
    cairo_set_source_rgba(cr, use.r, use.g, use.b, alpha);
}

void Trace(cairo_t* cr, const std::vector<PathCommand>& commands) {
    cairo_new_path(cr);
    for (const PathCommand& c : commands) {
        switch (c.kind) {
            case PathCommand::Kind::MoveTo: cairo_move_to(cr, c.pts[0].x, c.pts[0].y); break;
            case PathCommand::Kind::LineTo: cairo_line_to(cr, c.pts[0].x, c.pts[0].y); break;
            case PathCommand::Kind::CubicTo:
                cairo_curve_to(cr, c.pts[0].x, c.pts[0].y, c.pts[1].x, c.pts[1].y, c.pts[2].x, c.pts[2].y);
                break;
            case PathCommand::Kind::Close: cairo_close_path(cr); break;
        }
    }
}

// --- fills ---

// A two-colour gradient over the shape's box. Styles (MsoGradientStyle):
// horizontal bands, vertical bands, diagonal up, diagonal down, from a corner,
// from the title and from the centre. Variants 1 and 2 run fore to back and
// back to fore; 3 and 4 put the other colour in the middle. From a corner,
// the variant picks the corner.
cairo_pattern_t* Gradient(const FillState& fill, const char* mode, const GeomRect& box, double alpha) {
    if (box.Width() < 1e-6 || box.Height() < 1e-6) return nullptr;
    const Colour fore = Shaded(FromRgb(fill.foreColor), mode);
    const Colour back = Shaded(FromRgb(fill.backColor), mode);
    const long variant = fill.gradientVariant;
    // Defined on the unit square, which the pattern's matrix stretches over
    // the box, so diagonals run corner to corner whatever the proportions.
    cairo_pattern_t* p = nullptr;
    bool radial = false;
    switch (fill.gradientStyle) {
        case 2: p = cairo_pattern_create_linear(0, 0, 1, 0); break;
        case 3: p = cairo_pattern_create_linear(0, 0, 1, 1); break;
        case 4: p = cairo_pattern_create_linear(1, 0, 0, 1); break;
        case 5: {
            const double cx = variant == 2 || variant == 4 ? 1 : 0;
            const double cy = variant >= 3 ? 1 : 0;
            p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, std::sqrt(2.0));
            radial = true;
            break;
        }
        case 6:
        case 7:
            p = cairo_pattern_create_radial(0.5, 0.5, 0, 0.5, 0.5, std::sqrt(0.5));
            radial = true;
            break;
        default: p = cairo_pattern_create_linear(0, 0, 0, 1); break;
    }
    auto stop = [&](double at, const Colour& c) { cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha); };
    const bool swapped = radial ? (fill.gradientStyle != 5 && variant == 2) : (variant == 2 || variant == 4);
    const Colour& first = swapped ? back : fore;
    const Colour& second = swapped ? fore : back;
    stop(0, first);
    if (!radial && variant >= 3) {
        stop(0.5, second);
        stop(1, first);
    } else {
        stop(1, second);
    }
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1 / box.Width(), 1 / box.Height());
    cairo_matrix_translate(&m, -box.left, -box.top);
    cairo_pattern_set_matrix(p, &m);
    return p;
}

void FillOutline(Canvas& canvas, StandinShape& shape, const std::vector<OutlinePath>& outline, const Pass& pass) {
    const FillState& fill = shape.FillData();
    if (fill.visible == 0) return;
    cairo_t* cr = canvas.cr();
    const double alpha = Opacity(fill.transparency);
    const GeomRect box = shape.Bounds();
    for (const OutlinePath& path : outline) {
        if (!path.filled || std::strcmp(path.fillMode, "none") == 0) continue;
        Trace(cr, path.commands);
        cairo_pattern_t* gradient = nullptr;
        if (!pass.shadow && !canvas.Measuring() && fill.type == 3) gradient = Gradient(fill, path.fillMode, box, alpha);
        if (gradient) {
            cairo_set_source(cr, gradient);
            cairo_pattern_destroy(gradient);
        } else {
            // Patterned fills are drawn in their fore colour.
            SetSource(cr, pass, Shaded(FromRgb(fill.foreColor), path.fillMode), alpha);
        }
        canvas.Fill();
    }
}

// --- lines ---

// Dash patterns in multiples of the line weight, by MsoLineDashStyle (the
// preset dashes: sysDot for the dots, dash, dashDot, lgDash, sysDash ...).
std::vector<double> DashPattern(long style) {
    switch (style) {
        case 2: return {1, 1};
        case kDashRoundDot: return {0, 2};  // round caps make the dots
        case 4: return {4, 3};
        case 5: return {4, 3, 1, 3};
        case 6: return {4, 3, 1, 3, 1, 3};
        case 7: return {8, 3};
        case 8: return {8, 3, 1, 3};
        case 9: return {8, 3, 1, 3, 1, 3};
        case 10: return {3, 1};
        case 11: return {1, 1};
        case 12: return {3, 1, 1, 1};
        default: return {};
    }
}

// The weight drawn: a weight of 0 still shows as the thinnest line the
// picture has (one device pixel).
double DrawnWeight(cairo_t* cr, const LineState& line) {
    if (line.weight > 0) return line.weight;
    double dx = 1, dy = 0;
    cairo_device_to_user_distance(cr, &dx, &dy);
    return std::hypot(dx, dy);
}

// Joins: the host's look from version 12 mitres corners; before, lines
// were drawn with round joins.
void SetPen(cairo_t* cr, double weight, bool roundJoins, long dashStyle) {
    cairo_set_line_width(cr, weight);
    cairo_set_line_join(cr, roundJoins ? CAIRO_LINE_JOIN_ROUND : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, kMiterLimit);
    cairo_set_line_cap(cr, dashStyle == kDashRoundDot ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    std::vector<double> dashes = DashPattern(dashStyle);
    for (double& d : dashes) d *= weight;
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
}

void StrokeOutline(Canvas& canvas, StandinShape& shape, const std::vector<OutlinePath>& outline, const Pass& pass) {
    const LineState& line = shape.LineData();
    if (line.visible == 0) return;
    cairo_t* cr = canvas.cr();
    SetPen(cr, DrawnWeight(cr, line), !shape.Version12(), line.dashStyle);
    for (const OutlinePath& path : outline) {
        if (!path.stroked) continue;
        Trace(cr, path.commands);
        SetSource(cr, pass, FromRgb(line.foreColor), 1);
        canvas.Stroke();
    }
}

// A line's or connector's route: a polyline, or the four points of a cubic.
struct Route {
    bool curve = false;
    std::vector<GeomPoint> pts;
};

Route RouteOf(const std::vector<OutlinePath>& outline) {
    Route r;
    if (outline.empty()) return r;
    for (const PathCommand& c : outline.front().commands) {
        if (c.kind == PathCommand::Kind::CubicTo) {
            r.curve = true;
            r.pts.insert(r.pts.end(), {c.pts[0], c.pts[1], c.pts[2]});
        } else if (c.kind != PathCommand::Kind::Close) {
            r.pts.push_back(c.pts[0]);
        }
    }
    if (r.curve && r.pts.size() != 4) r.curve = false;
    return r;
}

using Cubic = std::array<GeomPoint, 4>;

GeomPoint CubicAt(const Cubic& c, double t) {
    const double u = 1 - t;
    return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
            u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

// The part of a cubic between two parameters (de Casteljau).
Cubic SubCubic(const Cubic& c, double t0, double t1) {
    auto left = [](const Cubic& p, double t) {
        const GeomPoint a = Lerp(p[0], p[1], t), b = Lerp(p[1], p[2], t), d = Lerp(p[2], p[3], t);
        const GeomPoint ab = Lerp(a, b, t), bd = Lerp(b, d, t);
        return Cubic{p[0], a, ab, Lerp(ab, bd, t)};
    };
    auto right = [](const Cubic& p, double t) {
        const GeomPoint a = Lerp(p[0], p[1], t), b = Lerp(p[1], p[2], t), d = Lerp(p[2], p[3], t);
        const GeomPoint ab = Lerp(a, b, t), bd = Lerp(b, d, t);
        return Cubic{Lerp(ab, bd, t), bd, d, p[3]};
    };
    const Cubic head = left(c, t1);
    return t1 > 1e-12 ? right(head, t0 / t1) : head;
}

// The parameter whose point lies a straight distance d from one end of the
// curve (the end at t = 1 when fromEnd).
double CubicParamAt(const Cubic& c, double d, bool fromEnd) {
    const GeomPoint& anchor = fromEnd ? c[3] : c[0];
    double lo = 0, hi = 1;  // distance from the anchor along the parameter's way from it
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        const GeomPoint p = CubicAt(c, fromEnd ? 1 - mid : mid);
        if (Distance(p, anchor) < d) lo = mid;
        else hi = mid;
    }
    const double s = (lo + hi) / 2;
    return fromEnd ? 1 - s : s;
}

// Takes d off the far end of a polyline.
void CutPolyline(std::vector<GeomPoint>& pts, double d) {
    while (d > 0 && pts.size() >= 2) {
        const GeomPoint a = pts[pts.size() - 2], b = pts.back();
        const double len = Distance(a, b);
        if (len > d) {
            pts.back() = Lerp(b, a, d / len);
            return;
        }
        d -= len;
        pts.pop_back();
    }
}

struct HeadSize {
    double length = 0;
    double width = 0;
};

// Short, medium and long (narrow, medium and wide) are two, three and five
// times the weight.
HeadSize SizeOfHead(long length, long width, double weight) {
    const double base = std::max(weight, kHeadBaseWeight);
    auto factor = [](long code) { return code == 1 ? 2.0 : code == 3 ? 5.0 : 3.0; };
    return {base * factor(length), base * factor(width)};
}

// How far an open arrowhead's point sits back from the end so that its
// outer (mitred or rounded) corner is at the end point.
double OpenHeadInset(const HeadSize& size, double weight, bool roundJoins) {
    if (roundJoins) return weight / 2;
    const double halfAngle = std::atan2(size.width / 2, size.length);
    const double s = std::sin(halfAngle);
    if (s <= 0 || 1 / s > kMiterLimit) return weight / 2;
    return weight / 2 / s;
}

// How much of the line a head covers, so the line stops under it and does
// not poke through its point.
double LineCut(long style, const HeadSize& size, double weight, bool roundJoins) {
    switch (style) {
        case kHeadTriangle: return size.length * 0.9;
        case kHeadStealth: return size.length * 0.4;
        case kHeadOpen: return OpenHeadInset(size, weight, roundJoins);
        default: return 0;
    }
}

// One arrowhead, its point at tip, pointing along dir (a unit vector).
void DrawHead(Canvas& canvas, long style, const HeadSize& size, const GeomPoint& tip, const GeomPoint& dir, double weight,
              bool roundJoins) {
    cairo_t* cr = canvas.cr();
    const GeomPoint n{-dir.y, dir.x};
    auto at = [&](double back, double side) {
        return GeomPoint{tip.x - dir.x * back + n.x * side, tip.y - dir.y * back + n.y * side};
    };
    auto poly = [&](std::initializer_list<GeomPoint> pts) {
        cairo_new_path(cr);
        for (const GeomPoint& p : pts) cairo_line_to(cr, p.x, p.y);
        cairo_close_path(cr);
    };
    const double len = size.length, half = size.width / 2;
    switch (style) {
        case kHeadTriangle: poly({at(0, 0), at(len, half), at(len, -half)}); break;
        case kHeadStealth: poly({at(0, 0), at(len, half), at(len / 2, 0), at(len, -half)}); break;
        case kHeadDiamond: poly({at(-len / 2, 0), at(0, half), at(len / 2, 0), at(0, -half)}); break;
        case kHeadOval: {
            cairo_new_path(cr);
            cairo_save(cr);
            cairo_translate(cr, tip.x, tip.y);
            cairo_rotate(cr, std::atan2(dir.y, dir.x));
            cairo_scale(cr, len / 2, half);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            break;
        }
        case kHeadOpen: {
            const double inset = OpenHeadInset(size, weight, roundJoins);
            cairo_new_path(cr);
            const GeomPoint a = at(inset + len, half), b = at(inset, 0), c = at(inset + len, -half);
            cairo_move_to(cr, a.x, a.y);
            cairo_line_to(cr, b.x, b.y);
            cairo_line_to(cr, c.x, c.y);
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            canvas.Stroke();
            return;
        }
        default: return;
    }
    canvas.Fill();
}

GeomPoint Unit(const GeomPoint& from, const GeomPoint& to) {
    const double d = Distance(from, to);
    if (d < 1e-12) return {1, 0};
    return {(to.x - from.x) / d, (to.y - from.y) / d};
}

// The direction a head at one end of a route points in: along the last
// (first) segment of a polyline, or along the chord over the head's length
// of a curve.
GeomPoint HeadDirection(const Route& route, bool atEnd, double headLength) {
    const std::vector<GeomPoint>& p = route.pts;
    if (route.curve) {
        const Cubic c{p[0], p[1], p[2], p[3]};
        const double t = CubicParamAt(c, headLength, atEnd);
        return atEnd ? Unit(CubicAt(c, t), c[3]) : Unit(CubicAt(c, t), c[0]);
    }
    if (atEnd) {
        for (size_t i = p.size() - 1; i > 0; --i) {
            if (Distance(p[i - 1], p.back()) > 1e-9) return Unit(p[i - 1], p.back());
        }
    } else {
        for (size_t i = 1; i < p.size(); ++i) {
            if (Distance(p[i], p.front()) > 1e-9) return Unit(p[i], p.front());
        }
    }
    return {1, 0};
}

void DrawRoute(Canvas& canvas, StandinShape& shape, const std::vector<OutlinePath>& outline, const Pass& pass) {
    const LineState& line = shape.LineData();
    if (line.visible == 0) return;
    Route route = RouteOf(outline);
    if (route.pts.size() < 2) return;
    cairo_t* cr = canvas.cr();
    const double weight = DrawnWeight(cr, line);
    const bool roundJoins = !shape.Version12();
    struct End {
        long style;
        HeadSize size;
        GeomPoint tip;
        GeomPoint dir;
        double cut = 0;
    };
    End begin{line.beginArrowheadStyle, SizeOfHead(kMediumHead, kMediumHead, weight), route.pts.front(), {}};
    End end{line.endArrowheadStyle, SizeOfHead(line.endArrowheadLength, line.endArrowheadWidth, weight), route.pts.back(), {}};
    for (End* e : {&begin, &end}) {
        if (e->style <= 1) continue;
        e->dir = HeadDirection(route, e == &end, e->size.length);
        e->cut = LineCut(e->style, e->size, weight, roundJoins);
    }

    SetSource(cr, pass, FromRgb(line.foreColor), 1);
    SetPen(cr, weight, roundJoins, line.dashStyle);
    cairo_new_path(cr);
    if (route.curve) {
        const Cubic c{route.pts[0], route.pts[1], route.pts[2], route.pts[3]};
        const double t0 = begin.cut > 0 ? CubicParamAt(c, begin.cut, false) : 0;
        const double t1 = end.cut > 0 ? CubicParamAt(c, end.cut, true) : 1;
        if (t1 > t0) {
            const Cubic part = SubCubic(c, t0, t1);
            cairo_move_to(cr, part[0].x, part[0].y);
            cairo_curve_to(cr, part[1].x, part[1].y, part[2].x, part[2].y, part[3].x, part[3].y);
        }
    } else {
        std::vector<GeomPoint> pts = route.pts;
        CutPolyline(pts, end.cut);
        std::reverse(pts.begin(), pts.end());
        CutPolyline(pts, begin.cut);
        std::reverse(pts.begin(), pts.end());
        if (pts.size() >= 2) {
            for (const GeomPoint& p : pts) cairo_line_to(cr, p.x, p.y);
        }
    }
    canvas.Stroke();
    for (const End* e : {&begin, &end}) {
        if (e->style > 1) DrawHead(canvas, e->style, e->size, e->tip, e->dir, weight, roundJoins);
    }
}

bool LineLike(const StandinShape& shape) {
    return shape.Kind() == ShapeKind::Line || shape.Kind() == ShapeKind::Connector;
}

// A picture's image stretched over its box; its shadow is the silhouette of
// the image's opaque parts.
void DrawImage(Canvas& canvas, StandinShape& shape, const Pass& pass) {
    const ImagePixels* image = shape.PictureData();
    const GeomRect box = shape.Bounds();
    if (!image || image->width <= 0 || image->height <= 0 || box.Width() <= 0 || box.Height() <= 0) return;
    if (canvas.Measuring()) {
        canvas.TakeRect(box);
        return;
    }
    cairo_t* cr = canvas.cr();
    // Cairo only reads a surface used as a source or mask.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image->argb.data())), CAIRO_FORMAT_ARGB32, image->width,
        image->height, image->width * 4);
    cairo_save(cr);
    cairo_translate(cr, box.left, box.top);
    cairo_scale(cr, box.Width() / image->width, box.Height() / image->height);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // Edge pixels are not blended with the transparent outside when scaled.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, image->width, image->height);
    cairo_clip(cr);
    if (pass.shadow) {
        SetSource(cr, pass, Colour{}, 1);
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void DrawBody(Canvas& canvas, StandinShape& shape, const std::vector<OutlinePath>& outline, const Pass& pass) {
    if (LineLike(shape)) {
        DrawRoute(canvas, shape, outline, pass);
        return;
    }
    FillOutline(canvas, shape, outline, pass);
    DrawImage(canvas, shape, pass);
    StrokeOutline(canvas, shape, outline, pass);
}

// --- text ---

std::string TrimEndBlanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A shape's text laid out: its lines where they go.
struct TextLayout {
    struct Line {
        std::string text;
        double x = 0;
        double width = 0;
    };
    std::vector<Line> lines;
    double top = 0;  // of the first line
    double lineHeight = 0;
    double ascent = 0;
};

// The text in the preset's text rectangle less the margins, broken into
// lines exactly as AutoSize measures it, so text the shape was fitted to
// fits. Text taller than the frame runs out of it, as on the host.
TextLayout LayOut(StandinShape& shape) {
    TextLayout out;
    const TextState& text = shape.TextData();
    const int type = shape.GeometryType();
    if (text.text.empty() || type == 0) return out;
    const GeomRect box = shape.Bounds();
    const GeomRect rect = AutoShapeGeometry::Instance().TextRect(type, box.Width(), box.Height());
    const double left = box.left + rect.left + text.marginLeft;
    const double right = box.left + rect.right - text.marginRight;
    const double top = box.top + rect.top + text.marginTop;
    const double bottom = box.top + rect.bottom - text.marginBottom;
    const TextMeasurer& measurer = TextMeasurer::Current();
    // Hosts before 12 have no wrap switch: text wraps at the frame unless
    // AutoSize fits the frame to the unwrapped text.
    const bool wrap = shape.Version12() ? text.wordWrap != 0 : text.autoSize == 0;
    std::vector<std::string> lines = AutoSizeModel::Lines(
        shape.TextValue(), text.font, measurer, wrap ? std::optional<double>(std::max(0.0, right - left)) : std::nullopt);
    out.lineHeight = measurer.LineHeight(text.font);
    const double blockHeight = out.lineHeight * static_cast<double>(lines.size());
    out.top = top;
    if (text.verticalAlignment == kAlignCenter || text.verticalAlignment == kAlignDistributed) {
        out.top = top + (bottom - top - blockHeight) / 2;
    } else if (text.verticalAlignment == kAlignBottom) {
        out.top = bottom - blockHeight;
    }
    out.ascent = TextPainter::Ascent(text.font);
    out.lines.reserve(lines.size());
    for (std::string& raw : lines) {
        // A wrapped line's trailing blanks take no room.
        TextLayout::Line line{wrap ? TrimEndBlanks(std::move(raw)) : std::move(raw)};
        line.width = measurer.TextWidth(line.text, text.font);
        line.x = left;
        if (text.horizontalAlignment == kAlignCenter || text.horizontalAlignment == kAlignDistributed) {
            line.x = left + (right - left - line.width) / 2;
        } else if (text.horizontalAlignment == kAlignRight) {
            line.x = right - line.width;
        }
        out.lines.push_back(std::move(line));
    }
    return out;
}

}  // namespace

struct ShapePainter::TextLayouts::Store {
    std::unordered_map<const StandinShape*, TextLayout> byShape;
};

ShapePainter::TextLayouts::TextLayouts() : store_(std::make_unique<Store>()) {}
ShapePainter::TextLayouts::~TextLayouts() = default;

namespace {

void DrawText(Canvas& canvas, StandinShape& shape) {
    TextLayout own;
    const TextLayout* layout = &own;
    if (ShapePainter::TextLayouts* layouts = canvas.Layouts()) {
        auto& store = layouts->Get().byShape;
        auto it = store.find(&shape);
        if (it == store.end()) it = store.emplace(&shape, LayOut(shape)).first;
        layout = &it->second;
    } else {
        own = LayOut(shape);
    }
    if (layout->lines.empty()) return;
    const TextState& text = shape.TextData();
    const TextPainter::Anchor anchor = text.horizontalAlignment == kAlignCenter || text.horizontalAlignment == kAlignDistributed
                                           ? TextPainter::Anchor::kMiddle
                                       : text.horizontalAlignment == kAlignRight ? TextPainter::Anchor::kEnd
                                                                                 : TextPainter::Anchor::kStart;
    cairo_t* cr = canvas.cr();
    // The lines within the clip (a tile of a picture), and one more each
    // way for ink that reaches out of its line.
    size_t first = 0, end = layout->lines.size();
    if (!canvas.Measuring() && layout->lineHeight > 0) {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        const double from = std::floor((y1 - layout->top) / layout->lineHeight) - 1;
        const double to = std::ceil((y2 - layout->top) / layout->lineHeight) + 1;
        first = static_cast<size_t>(std::clamp(from, 0.0, static_cast<double>(end)));
        end = static_cast<size_t>(std::clamp(to, static_cast<double>(first), static_cast<double>(end)));
    }
    for (size_t i = first; i < end; ++i) {
        const TextLayout::Line& line = layout->lines[i];
        const double y = layout->top + layout->lineHeight * static_cast<double>(i);
        if (canvas.Measuring()) {
            // The line's box, and the glyphs' ink where it reaches past it.
            if (!line.text.empty()) canvas.TakeRect({line.x, y, line.x + line.width, y + layout->lineHeight});
            cairo_new_path(cr);
            TextPainter::AddLinePath(cr, line.text, text.font, line.x, y + layout->ascent, anchor);
            canvas.Fill();
        } else {
            TextPainter::DrawLine(cr, line.text, text.font, text.color, line.x, y + layout->ascent, anchor);
        }
    }
}

// --- a whole shape ---

// A generous bound of a shape's body, to keep a shadow's scratch surface small.
GeomRect RoughBounds(StandinShape& shape) {
    const GeomRect box = shape.Bounds();
    const LineState& line = shape.LineData();
    const double weight = std::max(static_cast<double>(line.weight), 1.0);
    const double grow = weight * kMiterLimit / 2 + std::max(weight, kHeadBaseWeight) * 5 + 2;
    return {box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
}

void PaintShape(Canvas& canvas, StandinShape& shape) {
    if (!shape.Alive()) return;
    if (shape.Kind() == ShapeKind::Group) {
        // Its leaves in order, as each inner group paints its own members.
        shape.VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) { return PaintShape(canvas, *leaf), true; });
        return;
    }
    cairo_t* cr = canvas.cr();
    const std::vector<OutlinePath> outline = shape.Outline();
    const ShadowState& shadow = shape.ShadowData();
    cairo_save(cr);
    if (shadow.visible != 0) {
        const Pass pass{true, FromRgb(shadow.foreColor)};
        if (canvas.Measuring()) {
            Canvas body(cr, true, canvas.Layouts());
            DrawBody(body, shape, outline, pass);
            if (body.Any()) {
                const GeomRect b = body.Bounds();
                canvas.TakeRect({b.left + shadow.offsetX, b.top + shadow.offsetY, b.right + shadow.offsetX, b.bottom + shadow.offsetY});
            }
        } else {
            // Drawn opaque in a group, then laid down with the shadow's
            // transparency, so overlapping parts do not darken each other.
            cairo_save(cr);
            cairo_translate(cr, shadow.offsetX, shadow.offsetY);
            const GeomRect rough = RoughBounds(shape);
            cairo_rectangle(cr, rough.left, rough.top, rough.Width(), rough.Height());
            cairo_clip(cr);
            cairo_push_group(cr);
            DrawBody(canvas, shape, outline, pass);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, Opacity(shadow.transparency));
            cairo_restore(cr);
        }
    }
    DrawBody(canvas, shape, outline, Pass{});
    DrawText(canvas, shape);
    cairo_restore(cr);
}

}  // namespace

void ShapePainter::Paint(cairo_t* cr, StandinShape& shape, TextLayouts* layouts) {
    Canvas canvas(cr, false, layouts);
    PaintShape(canvas, shape);
}

GeomRect ShapePainter::Extent(StandinShape& shape, TextLayouts* layouts) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    // Measured as a picture at 100 % draws it (96 pixels an inch), where
    // text goes on that pixel grid.
    cairo_scale(cr, 4.0 / 3.0, 4.0 / 3.0);
    Canvas canvas(cr, true, layouts);
    PaintShape(canvas, shape);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    GeomRect out = shape.Bounds();
    if (canvas.Any()) {
        bool any = true;
        Unite(out, any, canvas.Bounds());
    }
    return out;
}

}  // namespace quillfen::standin
