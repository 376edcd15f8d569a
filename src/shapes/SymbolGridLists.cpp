/*
 * Fills grid drop-down lists with symbol and style items and loads the three picture lists those
 * grids use. Item values and picture indexes share one numbering: symbol id - 1 for symbols, style
 * id + kStylePictureBase for styles. For that reason the grid's list must hold the symbol pictures
 * before the style previews. Loading failures are collected and reported once, after all three
 * lists have been tried.
 */
#include "shapes/SymbolGridLists.h"

#include "foundation/MSpecialFolders.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ImageList.h"
#include "runtime/VbError.h"
#include "shapes/StylePalette.h"
#include "shapes/StylePictures.h"
#include "shapes/SymbolPictures.h"

namespace quillfen::SymbolGridLists {

namespace {
constexpr std::int16_t kDefaultStyle = 43;
}  // namespace

std::int16_t NormalizedStyle(long styleId) {
    return styleId >= 1 && styleId <= kSymbolStyles ? static_cast<std::int16_t>(styleId) : kDefaultStyle;
}

void AddSymbolList(ui::Grid& grid, const std::string& name, const std::function<bool(std::int16_t)>& offered) {
    grid.AddComboList(name);
    // Each pair is an inclusive id range, added in this order; id 61 becomes item value and
    // picture 60.
    const std::int16_t ranges[][2] = {{61, 88}, {33, 60}, {89, 123}, {1, 32}};
    for (const auto& r : ranges)
        for (std::int16_t id = r[0]; id <= r[1]; ++id)
            if (!offered || offered(id)) grid.AddComboItem(name, "", static_cast<long>(id - 1), id - 1);
}

void AddStyleList(ui::Grid& grid, std::int32_t excelVersion, const std::string& name) {
    grid.AddComboList(name);
    for (long style = 1; style <= kSymbolStyles; ++style) {
        // Before version 12, styles 36 to 42 get no item, but the other styles keep their values,
        // so style 43 is still 166.
        if (excelVersion < 12 && style >= 36 && style <= 42) continue;
        grid.AddComboItem(name, "", style + kStylePictureBase, style + kStylePictureBase);
    }
}

void LoadPictureLists(ui::ImageList& imlGrid, ui::ImageList& imlStyles, ui::ImageList& imlFLStyles) {
    // The first picture that could not be loaded.
    std::string failed;
    // Keeps only the first failure, and the empty answer LoadPreviews gives on success never
    // overwrites one.
    const auto keep = [&](const std::string& why) {
        if (failed.empty()) failed = why;
    };
    try {
        // Symbol pictures fill indexes from 0 and the 84 previews follow them. A failure stops
        // this list where it is, leaving the pictures already added at their indexes.
        SymbolPictures::LoadInto(imlGrid, 32);
        for (int style = 1; style <= kSymbolStyles; ++style)
            imlGrid.AddPicture(StylePalette::LoadStylePicture(StylePictures::SymbolPreviewFile(style)));
    } catch (const VbError& e) {
        keep(e.Description());
    }
    IgnoreErrors([&] {
        imlStyles.SetIconSize(48, 48);
        keep(StylePalette::LoadPreviews(imlStyles, kSymbolStyles, StylePictures::SymbolPreviewFile));
    });
    IgnoreErrors([&] {
        imlFLStyles.SetIconSize(48, 24);
        keep(StylePalette::LoadPreviews(imlFLStyles, kLineStyles, StylePictures::LinePreviewFile));
    });
    // Without them a chosen style shows nothing and changes nothing: the
    // user is told which install file is missing, and what to do.
    if (!failed.empty())
        MSpecialFolders::ShowInstallFileProblem("The Quillfen symbol and style pictures cannot be loaded (" + failed +
                                                ").");
}

void AddPictureLists(ui::Form& form, ui::ImageList*& imlGrid, ui::ImageList*& imlStyles,
                     ui::ImageList*& imlFLStyles) {
    ui::ControlFactory* f = platform::Current().controls;
    // Raised before any list is made, so the out pointers are left untouched.
    if (f == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    imlGrid = &f->NewImageList(form, "imlGrid");
    imlStyles = &f->NewImageList(form, "imlStyles");
    imlFLStyles = &f->NewImageList(form, "imlFLStyles");
    // The pointers are set before loading, so the caller holds all three lists even when some
    // pictures are missing.
    LoadPictureLists(*imlGrid, *imlStyles, *imlFLStyles);
}

}  // namespace quillfen::SymbolGridLists
