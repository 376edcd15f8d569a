/*
 * Implements Copy and CopyPicture for cell ranges and shapes. Each entry point fills a Request
 * (fault name, failure text, journal source and method, formats) and validates its arguments
 * before the clipboard is touched, then calls Offer with a checks callback and a drawing callback.
 * Offer keeps the clipboard open through a ClipboardSession, empties it, runs the checks, and
 * offers every format as a producer. All the producers share one Drawn record, so the first read
 * draws once and every later read of any format returns that same block. The drawing callbacks
 * hold only weak pointers, so a source deleted before the read gives an empty block instead of a
 * picture.
 */
#include "standin/pictures/PictureCopier.h"

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/Workbook.h"
#include "standin/Worksheet.h"
#include "standin/pictures/Clipboard.h"
#include "standin/pictures/SheetPicture.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {

// Draws the picture for the format read first; nothing when the source is gone.
using Draw = std::function<std::shared_ptr<os::Picture>(bool& gridlines)>;

// CopyRange and CopyShape fill this before Offer. member is the name host.Faults() checks, source
// becomes the journal entry's text, method its "method" detail, and formats sets the order of the
// offers.
struct Request {
    std::string member;   // "Range.Copy" ...
    std::string failure;  // the host's text when the method fails
    std::string source;
    std::string method;
    std::vector<unsigned> formats;
};

// Copy offers all four formats. CopyPicture as xlBitmap offers the two bitmap formats, and any
// other format offers the two metafiles; after ValidArguments the only other format is xlPicture.
// The clipboard keeps this order, which is what the tests compare against.
std::vector<unsigned> FormatsOf(bool asPicture, excel::XlCopyPictureFormat format) {
    if (!asPicture) return {os::kClipEnhancedMetafile, os::kClipMetafilePicture, os::kClipBitmap, os::kClipDib};
    if (format == excel::xlBitmap) return {os::kClipBitmap, os::kClipDib};
    return {os::kClipEnhancedMetafile, os::kClipMetafilePicture};
}

// For example, CopyPicture with xlScreen and xlBitmap gives "CopyPicture(1, 2)", the value the
// gridline test expects in the journal.
std::string MethodText(bool asPicture, excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format) {
    if (!asPicture) return "Copy";
    return "CopyPicture(" + std::to_string(static_cast<long>(appearance)) + ", " +
           std::to_string(static_cast<long>(format)) + ")";
}

// A value outside these pairs, such as an appearance cast from 3, makes CopyPicture raise its
// failure text before the clipboard is opened.
bool ValidArguments(excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format) {
    return (appearance == excel::xlScreen || appearance == excel::xlPrinter) &&
           (format == excel::xlBitmap || format == excel::xlPicture);
}

// Holds the clipboard open for one Offer. If Open fails (another program holds the clipboard), the
// constructor throws the member's failure text, and Close is then never called. Once the session
// is open, the destructor closes the clipboard on every exit, including throws from the checks or
// from a refused offer.
class ClipboardSession {
public:
    ClipboardSession(Clipboard& clip, const std::string& failure) : clip_(clip) {
        if (!clip_.Open()) throw VbError(vberr::kApplicationDefined, failure);
    }
    ~ClipboardSession() { clip_.Close(); }
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

private:
    Clipboard& clip_;
};

// The host's clipboard service must be a standin Clipboard. If it is null or of another type, the
// copy fails with the member's text and nothing changes.
Clipboard& ClipboardOf(Host& host, const std::string& failure) {
    auto* clip = dynamic_cast<Clipboard*>(host.Services().clipboard);
    if (!clip) throw VbError(vberr::kApplicationDefined, failure);
    return *clip;
}

// Empties the clipboard, runs the checks that may still refuse the copy,
// then offers the formats, all drawn once from the first read.
void Offer(Host& host, const Request& request, const std::string& sheetName, const std::function<void()>& checks,
           const std::function<bool()>& drawable, Draw draw) {
    // This lookup comes before the session, so a missing clipboard raises with its contents
    // untouched.
    Clipboard& clip = ClipboardOf(host, request.failure);
    ClipboardSession session(clip, request.failure);
    // The clipboard is emptied before the checks, so a refused copy cannot leave the earlier
    // picture looking like its own.
    clip.Empty();
    // A throw here leaves the clipboard empty; the session's destructor still closes it.
    checks();
    // Copy of an area too large to draw ends here: the clipboard stays emptied, nothing is
    // offered, and no error is raised.
    if (!drawable()) return;
    // One drawing, shared by every format that is read.
    struct Drawn {
        bool done = false;
        Clipboard::Block dib;
    };
    // This record is shared, so each format's producer, copied into the clipboard, sees the same
    // drawing.
    auto drawn = std::make_shared<Drawn>();
    for (unsigned format : request.formats) {
        // request, sheetName and draw are copied so the producer outlives this call. The host is
        // captured by reference, so it must still exist whenever a format is read.
        const bool taken = clip.OfferShared(format, [drawn, draw, format, &host, request, sheetName]() -> Clipboard::Block {
            if (!drawn->done) {
                bool gridlines = false;
                // draw reports through gridlines whether it drew them, and the journal entry
                // records that value.
                auto picture = draw(gridlines);
                // done is set before the null check, so a source that is gone yields the empty
                // block for every format, with no redraw and no journal entry.
                drawn->done = true;
                if (picture) {
                    // The drawing is kept as the block itself, not copied into one.
                    drawn->dib = picture->Dib();
                    // A picture with no DIB of its own is converted once here.
                    if (!drawn->dib) {
                        try {
                            drawn->dib = std::make_shared<const std::vector<uint8_t>>(picture->ToDib());
                        } catch (const std::bad_alloc&) {
                            // Clearing done after an out-of-memory failure lets a later read try
                            // the drawing again; this read raises error 7 and writes no journal
                            // entry.
                            drawn->done = false;
                            throw VbError(7, "Out of memory");
                        }
                    }
                    // Exactly one entry per drawing. "format" is the format whose read triggered
                    // the drawing, and "width" and "height" come from the picture.
                    JournalEntry entry{"capture", "", request.source, {}};
                    entry.details["sheet"] = sheetName;
                    entry.details["method"] = request.method;
                    entry.details["gridlines"] = gridlines ? "True" : "False";
                    entry.details["width"] = std::to_string(picture->Width());
                    entry.details["height"] = std::to_string(picture->Height());
                    entry.details["format"] = std::to_string(format);
                    host.Journal().Add(std::move(entry));
                }
            }
            return drawn->dib;
        });
        // If the system refuses a block, Empty also removes the formats this loop offered before
        // it, and then the copy raises.
        if (!taken) {
            // The system is out of room: nothing of this copy stays behind.
            clip.Empty();
            throw VbError(vberr::kApplicationDefined, request.failure);
        }
    }
}

}  // namespace

// The range is drawn only if SheetPicture::Drawable accepts its box. CopyPicture of an undrawable
// area raises after the clipboard is emptied, while Copy returns with the clipboard empty.
void PictureCopier::CopyRange(Worksheet& sheet, const excel::CellArea& area, bool asPicture,
                              excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format) {
    Request request;
    request.member = asPicture ? "Range.CopyPicture" : "Range.Copy";
    request.failure = asPicture ? "CopyPicture method of Range class failed" : "Copy method of Range class failed";
    // Bad arguments raise here, before the clipboard is opened.
    if (asPicture && !ValidArguments(appearance, format)) throw VbError(vberr::kApplicationDefined, request.failure);
    // The Range gives the absolute address, such as "$B$2:$C$3", that becomes the journal's
    // source.
    excel::Range range(std::static_pointer_cast<excel::Worksheet>(sheet.shared_from_this()), area);
    request.source = range.Address();
    request.method = MethodText(asPicture, appearance, format);
    request.formats = FormatsOf(asPicture, format);
    Host& host = sheet.Book().App().GetHost();
    // Computed once at copy time and used both by the checks and by Offer's drawable test.
    const bool drawable = SheetPicture::Drawable(SheetPicture::RangeBox(sheet, area));
    // Copy of a block too large to draw still copies the cells, only
    // without a picture; CopyPicture refuses.
    auto checks = [&] {
        host.Faults().Check(request.member);
        if (asPicture && !drawable) throw VbError(vberr::kApplicationDefined, request.failure);
    };
    // The producer holds the sheet weakly and locks it only at read time; a deleted sheet then
    // draws nothing.
    std::weak_ptr<excel::Sheet> weak = sheet.shared_from_this();
    // Copy always draws as on screen. CopyPicture does so only with xlScreen, so xlPrinter never
    // shows gridlines.
    const bool screen = !asPicture || appearance == excel::xlScreen;
    Offer(host, request, sheet.Name(), checks, [&] { return drawable; },
          [weak, area, screen, source = request.source](bool& gridlines) -> std::shared_ptr<os::Picture> {
              auto ws = std::dynamic_pointer_cast<Worksheet>(weak.lock());
              if (!ws || ws->Deleted()) return nullptr;
              // What the window shows now; printed cells carry no gridlines.
              gridlines = screen && ws->DisplayGridlines();
              return SheetPicture::OfRange(*ws, area, gridlines, source);
          });
}

// Unlike CopyRange, drawability is tested through a callback, so it is evaluated only after the
// caller's checks have run.
void PictureCopier::CopyShape(Worksheet& sheet, const std::shared_ptr<StandinShape>& shape, bool asPicture,
                              excel::XlPictureAppearance appearance, excel::XlCopyPictureFormat format,
                              const std::function<void()>& checks) {
    Request request;
    request.member = asPicture ? "Shape.CopyPicture" : "Shape.Copy";
    request.failure = asPicture ? "CopyPicture method of Shape class failed" : "Copy method of Shape class failed";
    if (asPicture && !ValidArguments(appearance, format)) throw VbError(vberr::kApplicationDefined, request.failure);
    request.source = shape->NameValue();
    request.method = MethodText(asPicture, appearance, format);
    request.formats = FormatsOf(asPicture, format);
    Host& host = sheet.Book().App().GetHost();
    // This is evaluated on every call: once inside allChecks for CopyPicture, and again by Offer.
    auto drawable = [&] { return SheetPicture::Drawable(SheetPicture::ShapesBox({shape})); };
    // The shape's own checks come first: a deleted shape has no extent.
    auto allChecks = [&] {
        checks();
        if (asPicture && !drawable()) throw VbError(vberr::kApplicationDefined, request.failure);
    };
    std::weak_ptr<excel::Sheet> weakSheet = sheet.shared_from_this();
    // Held weakly like the sheet, so a shape deleted after the copy is seen as gone at read time.
    std::weak_ptr<StandinShape> weakShape = shape;
    const bool screen = !asPicture || appearance == excel::xlScreen;
    Offer(host, request, sheet.Name(), allChecks, drawable,
          [weakSheet, weakShape, screen, source = request.source](bool& gridlines) -> std::shared_ptr<os::Picture> {
              auto ws = std::dynamic_pointer_cast<Worksheet>(weakSheet.lock());
              auto s = weakShape.lock();
              // Gone since the copy: deleted, or a group since ungrouped.
              if (!ws || ws->Deleted() || !s || !s->Alive()) return nullptr;
              // A group whose members are all gone is not drawn, so its formats stay empty.
              if (s->Kind() == ShapeKind::Group && s->Members().empty()) return nullptr;
              gridlines = screen && ws->DisplayGridlines();
              return SheetPicture::OfShapes(*ws, {s}, gridlines, source);
          });
}

}  // namespace quillfen::standin
