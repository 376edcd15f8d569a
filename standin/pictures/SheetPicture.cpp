#include "standin/pictures/SheetPicture.h"

#include <cairo.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <climits>
#include <fstream>
#include <functional>
#include <new>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/SystemInfo.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/drawing/TextMeasurer.h"
#include "standin/decoding/PictureMemory.h"
#include "standin/pictures/ShapePainter.h"
#include "standin/pictures/TextPainter.h"
#include "standin/shapes/StandinShape.h"
#include "standin/shapes/StandinShapes.h"

namespace quillfen::standin {

namespace {

constexpr double kPixelsPerPoint = 4.0 / 3.0;
// Cell text keeps two pixels from the cell's side.
constexpr double kTextPadding = 1.5;
// Descenders of the standard fonts reach about a quarter of the size below
// the baseline; bottom-aligned text sits on that, above the gridline.
constexpr double kDescent = 0.25;
constexpr long kWhite = 0xFFFFFF;

// A number read from a file that holds one ("max" and the like read as none).
std::optional<long long> NumberIn(const char* path) {
    std::ifstream in(path);
    long long v = 0;
    if (in >> v) return v;
    return std::nullopt;
}

// A field of /proc/self/status in kB, in bytes.
std::optional<long long> StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long long kib = 0;
        if (key == field + ":" && status >> kib) return kib * 1024;
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return std::nullopt;
}

// What the process could still be given now, in bytes: what the system has
// free, and no more than the limits the process runs under leave (its
// memory group's, its address space's and its data's).
long long AvailableMemory() {
    long long held = -1;
    const auto fewer = [&held](long long bytes) { held = held < 0 ? std::max(0LL, bytes) : std::min(held, std::max(0LL, bytes)); };
    {
        std::ifstream meminfo("/proc/meminfo");
        std::string key, unit;
        long long kib = 0;
        bool found = false;
        while (!found && meminfo >> key >> kib >> unit)
            if (key == "MemAvailable:") {
                fewer(kib * 1024);
                found = true;
            }
        if (!found) {
            const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
            fewer(pages > 0 && size > 0 ? static_cast<long long>(pages) * size : 0);
        }
    }
    // The memory group: version 2, then version 1 (whose "no limit" is a huge number).
    if (const auto max = NumberIn("/sys/fs/cgroup/memory.max"))
        fewer(*max - NumberIn("/sys/fs/cgroup/memory.current").value_or(0));
    if (const auto limit = NumberIn("/sys/fs/cgroup/memory/memory.limit_in_bytes"); limit && *limit < (1LL << 60))
        fewer(*limit - NumberIn("/sys/fs/cgroup/memory/memory.usage_in_bytes").value_or(0));
    const std::pair<int, const char*> limits[] = {{RLIMIT_AS, "VmSize"}, {RLIMIT_DATA, "VmData"}};
    for (const auto& [resource, field] : limits) {
        rlimit r{};
        if (::getrlimit(resource, &r) == 0 && r.rlim_cur != RLIM_INFINITY)
            fewer(static_cast<long long>(std::min<rlim_t>(r.rlim_cur, static_cast<rlim_t>(LLONG_MAX))) - StatusBytes(field).value_or(0));
    }
    return std::max(0LL, held);
}

long long Px(double points) { return std::llround(points * kPixelsPerPoint); }

VbError TooLarge() { return VbError(vberr::kApplicationDefined, "Unable to draw a picture of this size"); }

VbError OutOfMemory() { return VbError(7, "Out of memory"); }

// The picture's pixels, drawn with cairo tile by tile: an image surface
// holds at most 32,767 pixels a side, and a tile of bounded area keeps the
// drawing's scratch memory small beside the picture itself. Device space is
// the picture's pixel grid in every tile.
class Canvas {
public:
    static constexpr long long kMaxTileSide = 32767;
    // A megabyte of pixels: small beside a large picture, where a tile of
    // 16 MB was a second picture's worth of fresh pages. (Where tiles begin
    // moves a few antialiased edge pixels of a shape by one level.)
    static constexpr long long kTileArea = 1LL << 18;

    // The tile's sides for a picture, and the bytes its pixels take.
    static std::pair<long long, long long> TileSides(long long width, long long height) {
        const long long w = std::min<long long>(width, kMaxTileSide);
        return {w, std::clamp<long long>(kTileArea / w, 1, std::min<long long>(height, kMaxTileSide))};
    }
    static long long TileBytes(long long width, long long height) {
        const auto [w, h] = TileSides(width, height);
        return 4 * w * h;
    }

    Canvas(long long width, long long height)
        : width_(static_cast<int>(width)), height_(static_cast<int>(height)), stride_((static_cast<size_t>(width_) * 3 + 3) & ~size_t{3}) {
        // The pixels go straight into the block the clipboard will hold: a
        // packed DIB of 24 bits, rows bottom first.
        try {
            dib_ = MakeLargeBlock(kHeader + stride_ * static_cast<size_t>(height_));
        } catch (const std::bad_alloc&) {
            throw OutOfMemory();
        }
        uint8_t* h = dib_->data();
        const auto put = [h](size_t at, uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
        };
        put(0, kHeader, 4);
        put(4, static_cast<uint32_t>(width_), 4);
        put(8, static_cast<uint32_t>(height_), 4);
        put(12, 1, 2);
        put(14, 24, 2);
        put(20, static_cast<uint32_t>(stride_ * static_cast<size_t>(height_)), 4);
        std::tie(tileWidth_, tileHeight_) = TileSides(width_, height_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool SingleTile() const { return tileWidth_ == width_ && tileHeight_ == height_; }

    // Runs `draw` once per tile, on white, and keeps what it drew. One
    // surface serves every tile: a tile at the right or bottom edge uses
    // only its top-left part.
    void Draw(const std::function<void()>& draw) {
        // The tile's pixels are mapped for the drawing alone and unmapped
        // after it: left in the heap, a hole that size outlives the capture
        // and the export's next large blocks cannot always use it.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(tileWidth_));
        const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(tileHeight_);
        void* pixels = stride > 0 ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : MAP_FAILED;
        if (pixels == MAP_FAILED) throw OutOfMemory();
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32,
                                                static_cast<int>(tileWidth_), static_cast<int>(tileHeight_), stride);
        const auto release = [&] {
            if (cr_ != nullptr) cairo_destroy(cr_);
            cr_ = nullptr;
        };
        const auto unmap = [&] {
            cairo_surface_destroy(surface);
            ::munmap(pixels, bytes);
        };
        try {
            if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) throw OutOfMemory();
            // White to begin with; each tile is made white again as it is
            // kept, while its rows are at hand.
            std::memset(pixels, 0xFF, bytes);
            cairo_surface_mark_dirty(surface);
            for (long long ty = 0; ty < height_; ty += tileHeight_) {
                for (long long tx = 0; tx < width_; tx += tileWidth_) {
                    tile_ = {tx, ty, std::min<long long>(tileWidth_, width_ - tx), std::min<long long>(tileHeight_, height_ - ty)};
                    // A fresh context per tile: nothing of the last tile's state carries over.
                    cr_ = cairo_create(surface);
                    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw OutOfMemory();
                    draw();
                    Keep(surface);
                    release();
                }
            }
        } catch (...) {
            release();
            unmap();
            throw;
        }
        unmap();
    }

    cairo_t* Context() { return cr_; }

    // A block of whole pixels of the picture, unsmoothed.
    void Rect(long long x, long long y, long long w, long long h, long rgb) {
        const long long x0 = std::max(tile_.x, x), y0 = std::max(tile_.y, y);
        const long long x1 = std::min(tile_.x + tile_.width, x + w), y1 = std::min(tile_.y + tile_.height, y + h);
        if (x1 <= x0 || y1 <= y0) return;
        cairo_save(cr_);
        cairo_identity_matrix(cr_);
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr_, (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, ((rgb >> 16) & 0xFF) / 255.0);
        cairo_rectangle(cr_, static_cast<double>(x0 - tile_.x), static_cast<double>(y0 - tile_.y), static_cast<double>(x1 - x0),
                        static_cast<double>(y1 - y0));
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

    // User space in sheet points, the picture's top-left at the pixel given.
    void UseSheetPoints(long long originX, long long originY) {
        cairo_identity_matrix(cr_);
        cairo_translate(cr_, static_cast<double>(-originX - tile_.x), static_cast<double>(-originY - tile_.y));
        cairo_scale(cr_, kPixelsPerPoint, kPixelsPerPoint);
    }

    // What the current tile shows of the sheet, in points, for a picture
    // whose top-left is the pixel given.
    GeomRect TileInPoints(long long originX, long long originY) const {
        return {static_cast<double>(originX + tile_.x) / kPixelsPerPoint, static_cast<double>(originY + tile_.y) / kPixelsPerPoint,
                static_cast<double>(originX + tile_.x + tile_.width) / kPixelsPerPoint,
                static_cast<double>(originY + tile_.y + tile_.height) / kPixelsPerPoint};
    }

    std::shared_ptr<os::Picture> Take(const std::string& source) {
        return os::Picture::OfDib(os::PictureType::kBitmap, std::move(dib_), source);
    }

private:
    struct Tile {
        long long x = 0, y = 0, width = 0, height = 0;
    };

    static_assert(std::endian::native == std::endian::little, "pixels are copied in memory order");
    // Copies the tile's pixels into the picture and leaves the surface
    // white for the next tile.
    void Keep(cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (long long y = 0; y < tile_.height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            uint8_t* out = dib_->data() + kHeader + stride_ * static_cast<size_t>(height_ - 1 - (tile_.y + y)) +
                           3 * static_cast<size_t>(tile_.x);
            // Opaque, so the premultiplied channels are the colour itself:
            // blue, green and red are a pixel's first three bytes in memory.
            // Each pixel is stored whole, its fourth byte written over by the
            // next one's; the last stores only its three.
            const long long last = tile_.width - 1;
            for (long long x = 0; x < last; ++x) std::memcpy(out + 3 * x, row + x, 4);
            std::memcpy(out + 3 * last, row + last, 3);
            std::fill_n(row, tile_.width, 0xFFFFFFFFu);
        }
        // A tile at the right or bottom edge uses part of the surface; what
        // was drawn beyond it is cleared too.
        if (tile_.width < tileWidth_ || tile_.height < tileHeight_)
            std::memset(data, 0xFF, static_cast<size_t>(stride) * static_cast<size_t>(tileHeight_));
        cairo_surface_mark_dirty(surface);
    }

    static constexpr size_t kHeader = 40;

    int width_;
    int height_;
    size_t stride_;
    long long tileWidth_ = 0;
    long long tileHeight_ = 0;
    Tile tile_;
    cairo_t* cr_ = nullptr;
    std::shared_ptr<std::vector<uint8_t>> dib_;
};

// Column and row edges of a block in picture pixels: edge i is the left
// (top) of the block's i-th column (row), the last one its right (bottom).
struct Grid {
    std::vector<long long> xs;
    std::vector<long long> ys;
};

Grid GridOf(Worksheet& sheet, const excel::CellArea& a, const PixelBox& box) {
    Grid g;
    for (long c = a.left; c <= a.right + 1; ++c) g.xs.push_back(Px(sheet.ColumnLeft(c)) - box.left);
    for (long r = a.top; r <= a.bottom + 1; ++r) g.ys.push_back(Px(sheet.RowTop(r)) - box.top);
    return g;
}

// The host draws each cell's gridlines on its last pixel column and row;
// the picture's own left and top edges get one as well.
void DrawGridlines(Canvas& canvas, const Grid& g, long rgb, long long width, long long height) {
    if (g.xs.size() < 2 || g.ys.size() < 2) return;
    canvas.Rect(0, 0, 1, height, rgb);
    canvas.Rect(0, 0, width, 1, rgb);
    for (size_t i = 1; i < g.xs.size(); ++i)
        if (g.xs[i] > g.xs[i - 1]) canvas.Rect(g.xs[i] - 1, 0, 1, height, rgb);
    for (size_t i = 1; i < g.ys.size(); ++i)
        if (g.ys[i] > g.ys[i - 1]) canvas.Rect(0, g.ys[i] - 1, width, 1, rgb);
}

std::optional<excel::CellArea> Intersect(const excel::CellArea& a, const excel::CellArea& b) {
    excel::CellArea o{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                      std::min(a.right, b.right)};
    if (o.top > o.bottom || o.left > o.right) return std::nullopt;
    return o;
}

// A cell's fill: the last layer written over it.
std::optional<long> FillOfCell(const std::vector<std::pair<excel::CellArea, std::optional<long>>>& layers, long row,
                               long column) {
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const excel::CellArea& a = it->first;
        if (row >= a.top && row <= a.bottom && column >= a.left && column <= a.right) return it->second;
    }
    return std::nullopt;
}

bool Overlaps(const GeomRect& r, double left, double top, double right, double bottom) {
    return r.left < right && r.right > left && r.top < bottom && r.bottom > top;
}

}  // namespace

long SheetPicture::GridlineColour(int majorVersion) {
    if (majorVersion >= 15) return 0xD4D4D4;
    if (majorVersion >= 12) return 0xE5D7D0;  // the bluish grey of versions 12 to 14
    return 0xC0C0C0;
}

PixelBox SheetPicture::RangeBox(Worksheet& sheet, const excel::CellArea& a) {
    return {Px(sheet.ColumnLeft(a.left)), Px(sheet.RowTop(a.top)), Px(sheet.ColumnLeft(a.right + 1)),
            Px(sheet.RowTop(a.bottom + 1))};
}

PixelBox SheetPicture::ShapesBox(const std::vector<std::shared_ptr<StandinShape>>& shapes, ShapePainter::TextLayouts* layouts) {
    bool any = false;
    GeomRect u;
    for (const auto& s : shapes) {
        const GeomRect e = ShapePainter::Extent(*s, layouts);
        if (!any) u = e;
        u = {std::min(u.left, e.left), std::min(u.top, e.top), std::max(u.right, e.right),
             std::max(u.bottom, e.bottom)};
        any = true;
    }
    if (!any) return {};
    // Rounded out; the tolerance keeps a whole pixel computed as 96.0000001 whole.
    constexpr double eps = 1e-6;
    auto down = [&](double pt) { return static_cast<long long>(std::floor(pt * kPixelsPerPoint + eps)); };
    auto up = [&](double pt) { return static_cast<long long>(std::ceil(pt * kPixelsPerPoint - eps)); };
    return {down(u.left), down(u.top), up(u.right), up(u.bottom)};
}

bool SheetPicture::Drawable(const PixelBox& box) {
    const long long w = box.Width(), h = box.Height();
    if (w < 1 || h < 1 || w > INT_MAX || h > INT_MAX) return false;
    if (w > kMaxPictureBytes / h / kBytesPerPixel) return false;
    // Sized before a pixel is drawn: the picture's block (which the
    // clipboard and whoever reads it share) and the drawing's tile must fit
    // in what the process can still be given.
    const long long available = AvailableMemory() - Canvas::TileBytes(w, h);
    return available > 0 && w <= available / h / kBytesPerPixel;
}

std::shared_ptr<os::Picture> SheetPicture::OfRange(Worksheet& sheet, const excel::CellArea& a, bool gridlines,
                                                   const std::string& source) {
    const PixelBox box = RangeBox(sheet, a);
    if (!Drawable(box)) throw TooLarge();
    standin::Application& app = sheet.Book().App();
    Canvas canvas(box.Width(), box.Height());
    const Grid g = GridOf(sheet, a, box);
    const long gridRgb = GridlineColour(app.MajorVersion());
    const auto layers = sheet.FillLayers();
    const FontSpec standard{app.StandardFont(), app.StandardFontSize(), false, false};
    const TextMeasurer& measurer = TextMeasurer::Current();
    const VbLocale locale = app.GetHost().System().Locale();
    std::map<std::pair<long, long>, excel::CellValue> values;
    for (auto& [cell, value] : sheet.ValueCells())
        if (cell.top >= a.top && cell.top <= a.bottom && cell.left >= a.left && cell.left <= a.right)
            values.emplace(std::make_pair(cell.top, cell.left), value);
    // The sheet's shapes over the block, with what they may touch: found
    // once, each tile paints those that reach into it.
    ShapePainter::TextLayouts layouts;
    std::vector<std::pair<StandinShape*, GeomRect>> over;
    if (auto* shapes = dynamic_cast<StandinShapes*>(&sheet.Shapes())) {
        const double l = sheet.ColumnLeft(a.left), t = sheet.RowTop(a.top);
        const double r = sheet.ColumnLeft(a.right + 1), b = sheet.RowTop(a.bottom + 1);
        for (const auto& s : shapes->TopLevel()) {
            if (!s->Alive()) continue;
            const GeomRect extent = ShapePainter::Extent(*s, &layouts);
            if (Overlaps(extent, l, t, r, b)) over.emplace_back(s.get(), extent);
        }
    }
    canvas.Draw([&] {
    if (gridlines) DrawGridlines(canvas, g, gridRgb, box.Width(), box.Height());

    // Fill layers in the order written. A filled cell covers its gridlines
    // (the ones on its last pixels and its neighbours' next to it); "no
    // fill" shows the sheet again, gridlines included.
    for (const auto& [layer, rgb] : layers) {
        const auto part = Intersect(layer, a);
        if (!part) continue;
        const long long x0 = g.xs[part->left - a.left], x1 = g.xs[part->right + 1 - a.left];
        const long long y0 = g.ys[part->top - a.top], y1 = g.ys[part->bottom + 1 - a.top];
        if (rgb) {
            canvas.Rect(x0 - 1, y0 - 1, x1 - x0 + 1, y1 - y0 + 1, *rgb);
            continue;
        }
        canvas.Rect(x0, y0, x1 - x0, y1 - y0, kWhite);
        if (!gridlines) continue;
        Grid sub;
        sub.xs.assign(g.xs.begin() + (part->left - a.left), g.xs.begin() + (part->right + 2 - a.left));
        sub.ys.assign(g.ys.begin() + (part->top - a.top), g.ys.begin() + (part->bottom + 2 - a.top));
        for (size_t i = 1; i < sub.xs.size(); ++i)
            if (sub.xs[i] > sub.xs[i - 1]) canvas.Rect(sub.xs[i] - 1, y0 - 1, 1, y1 - y0 + 1, gridRgb);
        for (size_t i = 1; i < sub.ys.size(); ++i)
            if (sub.ys[i] > sub.ys[i - 1]) canvas.Rect(x0 - 1, sub.ys[i] - 1, x1 - x0 + 1, 1, gridRgb);
        if (x0 == 0) canvas.Rect(0, y0, 1, y1 - y0, gridRgb);
        if (y0 == 0) canvas.Rect(x0, 0, x1 - x0, 1, gridRgb);
    }

    // Values as displayed, in the sheet's standard font in each cell's style.
    cairo_t* cr = canvas.Context();
    canvas.UseSheetPoints(box.left, box.top);
    const GeomRect view = canvas.TileInPoints(box.left, box.top);
    for (const auto& [at, value] : values) {
        const auto [row, column] = at;
        const double left = sheet.ColumnLeft(column), right = sheet.ColumnLeft(column + 1);
        const double top = sheet.RowTop(row), bottom = sheet.RowTop(row + 1);
        if (right <= left || bottom <= top) continue;  // hidden
        if (bottom < view.top || top > view.bottom) continue;  // another tile's
        const std::string text = Worksheet::DisplayText(value, locale);
        if (text.empty()) continue;
        FontSpec font = standard;
        font.bold = sheet.BoldAt(row, column);
        font.italic = sheet.ItalicAt(row, column);
        const double width = measurer.TextWidth(text, font);
        double x = left + kTextPadding;
        double clipRight = right;
        TextPainter::Anchor anchor = TextPainter::Anchor::kStart;
        if (std::holds_alternative<double>(value)) {
            x = right - kTextPadding - width;
            anchor = TextPainter::Anchor::kEnd;
        } else if (std::holds_alternative<bool>(value)) {
            x = left + (right - left - width) / 2;
            anchor = TextPainter::Anchor::kMiddle;
        } else {
            // Text runs on over empty neighbours, up to the next value or
            // the block's edge.
            long last = column;
            for (long c = column + 1; c <= a.right && x + width > clipRight && !values.count({row, c}); ++c) {
                clipRight = sheet.ColumnLeft(c + 1);
                last = c;
            }
            // No gridline runs through the text: the host leaves out those
            // between the cells it covers (a filled cell has none to leave out).
            if (gridlines) {
                const long long y0 = g.ys[row - a.top], y1 = g.ys[row + 1 - a.top];
                for (long c = column; c < last; ++c)
                    if (!FillOfCell(layers, row, c) && !FillOfCell(layers, row, c + 1))
                        canvas.Rect(g.xs[c + 1 - a.left] - 1, y0, 1, y1 - y0 - 1, kWhite);
            }
        }
        const double baseline = bottom - 1 / kPixelsPerPoint - font.size * kDescent;
        cairo_save(cr);
        cairo_rectangle(cr, left, top, clipRight - left, bottom - top);
        cairo_clip(cr);
        TextPainter::DrawLine(cr, text, font, 0, x, baseline, anchor);
        cairo_restore(cr);
    }

    // The sheet's shapes over the block, back to front; the picture's edge clips them.
    for (const auto& [shape, extent] : over) {
        if (!Overlaps(extent, view.left, view.top, view.right, view.bottom)) continue;
        cairo_save(cr);
        ShapePainter::Paint(cr, *shape, &layouts);
        cairo_restore(cr);
    }
    });
    return canvas.Take(source);
}

std::shared_ptr<os::Picture> SheetPicture::OfShapes(Worksheet& sheet,
                                                    const std::vector<std::shared_ptr<StandinShape>>& shapes,
                                                    bool gridlines, const std::string& source) {
    ShapePainter::TextLayouts layouts;
    const PixelBox box = ShapesBox(shapes, &layouts);
    if (!Drawable(box)) throw TooLarge();
    Canvas canvas(box.Width(), box.Height());
    // The gridlines of the cells beneath, where the sheet has them.
    std::vector<long long> columnLines, rowLines;
    if (gridlines) {
        const double l = box.left / kPixelsPerPoint, t = box.top / kPixelsPerPoint;
        const double r = box.right / kPixelsPerPoint, b = box.bottom / kPixelsPerPoint;
        for (long c = sheet.ColumnAt(l); c <= sheet.ColumnAt(r) && c <= sheet.MaxColumns(); ++c)
            columnLines.push_back(Px(sheet.ColumnLeft(c + 1)) - 1 - box.left);
        for (long row = sheet.RowAt(t); row <= sheet.RowAt(b) && row <= sheet.MaxRows(); ++row)
            rowLines.push_back(Px(sheet.RowTop(row + 1)) - 1 - box.top);
    }
    const long rgb = GridlineColour(sheet.Book().App().MajorVersion());
    // Over several tiles each one paints only the shapes that reach into it:
    // the leaves, as painting a group paints its members in order.
    std::vector<std::pair<StandinShape*, GeomRect>> leaves;
    if (!canvas.SingleTile()) {
        auto collect = [&](StandinShape& s) {
            if (s.Alive()) leaves.emplace_back(&s, ShapePainter::Extent(s, &layouts));
        };
        for (const auto& s : shapes) {
            if (s->Kind() != ShapeKind::Group) {
                collect(*s);
            } else if (s->Alive()) {
                s->VisitLeaves([&](const std::shared_ptr<StandinShape>& leaf) { return collect(*leaf), true; });
            }
        }
    }
    canvas.Draw([&] {
        for (long long x : columnLines) canvas.Rect(x, 0, 1, box.Height(), rgb);
        for (long long y : rowLines) canvas.Rect(0, y, box.Width(), 1, rgb);
        cairo_t* cr = canvas.Context();
        canvas.UseSheetPoints(box.left, box.top);
        if (canvas.SingleTile()) {
            for (const auto& s : shapes) {
                cairo_save(cr);
                ShapePainter::Paint(cr, *s, &layouts);
                cairo_restore(cr);
            }
            return;
        }
        const GeomRect view = canvas.TileInPoints(box.left, box.top);
        for (const auto& [leaf, extent] : leaves) {
            if (!Overlaps(extent, view.left, view.top, view.right, view.bottom)) continue;
            cairo_save(cr);
            ShapePainter::Paint(cr, *leaf, &layouts);
            cairo_restore(cr);
        }
    });
    return canvas.Take(source);
}

}  // namespace quillfen::standin
