/*
 * Each Show method packs the dialog's public fields into a request for the platform's
 * CommonDialogs service. When the user makes a choice, the answer is copied back into the fields.
 * On cancel the fields stay as they were, and Cancelled throws only when CancelError is set.
 */
#include "platform/ui/CommonDialog.h"

#include "platform/Platform.h"
#include "platform/ui/CommonDialogs.h"
#include "runtime/VbError.h"

namespace quillfen::ui {

namespace {
// If no service is registered, every Show method raises Object required.
CommonDialogs& Service() {
    CommonDialogs* service = platform::Current().commonDialogs;
    if (service == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *service;
}
}  // namespace

void CommonDialog::Cancelled() const {
    if (CancelError) throw VbError(vberr::kCancelled, "Cancel was selected.");
}

void CommonDialog::ShowFont() {
    FontRequest request{Flags, FontName, FontSize, FontBold, FontItalic, Min, Max};
    const auto choice = Service().ChooseFont(request);
    // When CancelError is false this simply returns, and the font fields keep their old values.
    if (!choice) return Cancelled();
    FontName = choice->name;
    FontSize = choice->size;
    FontBold = choice->bold;
    FontItalic = choice->italic;
}

void CommonDialog::ShowColor() {
    const auto choice = Service().ChooseColor(ColorRequest{Flags, Color});
    if (!choice) return Cancelled();
    Color = *choice;
}

void CommonDialog::ShowSave() {
    SaveFileRequest request{DialogTitle, Flags, InitDir, Filter, DefaultExt, FilterIndex, FileName};
    const auto choice = Service().ChooseSaveFile(request);
    if (!choice) return Cancelled();
    // Of the fields sent, only FileName and FilterIndex come back.
    FileName = choice->fileName;
    FilterIndex = choice->filterIndex;
}

}  // namespace quillfen::ui
