/*
 * Holds one sheet's page settings, starting from the host's default margins for the application's
 * major version. Each setter first lets Faults raise a configured error, then refuses values the
 * host would refuse with kApplicationDefined, leaving the stored value unchanged.
 */
#include "standin/PageSetup.h"

#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Faults.h"
#include "standin/Host.h"

namespace quillfen::standin {

PageSetup::PageSetup(Application& app) : app_(app) {
    // The host's default margins in inches: 0.75/0.7 top and bottom,
    // left and right from version 12; 1/0.75 before.
    bool modern = app.MajorVersion() >= 12;
    // Margins are kept in points at 72 per inch: from version 12, top and bottom are 54 and left
    // and right 50.4.
    top_ = bottom_ = (modern ? 0.75 : 1.0) * 72;
    left_ = right_ = (modern ? 0.7 : 0.75) * 72;
    // Header and footer are 21.6 points from version 12 and 36 before; nothing here sets them.
    header_ = footer_ = (modern ? 0.3 : 0.5) * 72;
}

void PageSetup::SetPaperSize(long size) {
    app_.GetHost().Faults().Check("PageSetup.PaperSize");
    // Only sizes in the application's supported set are accepted; the starting size 1 is never
    // checked.
    if (!app_.SupportedPaperSizes().count(size))
        throw VbError(vberr::kApplicationDefined, "Unable to set the PaperSize property of the PageSetup class");
    paperSize_ = size;
}

void PageSetup::SetOrientation(long orientation) {
    app_.GetHost().Faults().Check("PageSetup.Orientation");
    // Only 1 and 2 are accepted.
    if (orientation != 1 && orientation != 2)
        throw VbError(vberr::kApplicationDefined, "Unable to set the Orientation property of the PageSetup class");
    orientation_ = orientation;
}

double PageSetup::Margin(double points, const char* name) {
    app_.GetHost().Faults().Check("PageSetup.Margins");
    // All four margins share one fault name and accept 0 to 49 inches (3528 points), both ends
    // included.
    if (points < 0 || points > 49 * 72)
        throw VbError(vberr::kApplicationDefined,
                      std::string("Unable to set the ") + name + " property of the PageSetup class");
    return points;
}

void PageSetup::SetTopMargin(double points) { top_ = Margin(points, "TopMargin"); }
void PageSetup::SetBottomMargin(double points) { bottom_ = Margin(points, "BottomMargin"); }
void PageSetup::SetLeftMargin(double points) { left_ = Margin(points, "LeftMargin"); }
void PageSetup::SetRightMargin(double points) { right_ = Margin(points, "RightMargin"); }

}  // namespace quillfen::standin
