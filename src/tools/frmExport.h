#pragma once

#include <array>
#include <memory>
#include <string>

#include "foundation/CDialogFrame.h"
#include "platform/ui/CommonDialog.h"

namespace quillfen {

namespace excel {
class Worksheet;
}
namespace os {
class ImageLibrary;
class Picture;
}  // namespace os
namespace ui {
class CheckBox;
class Label;
class Line;
class OptionButton;
class PictureBox;
class PushButton;
class TextBox;
}  // namespace ui

// " Save as Picture": saves the active worksheet's flowchart (its shapes) or
// a range of it with its cells as a picture file. It proposes the range that
// covers everything on the sheet, previews the capture and writes it in the
// type the save dialog returns. The dialog writes whatever it writes itself;
// the command only shows it and unloads it.
class frmExport : public CDialogFrame {
public:
    frmExport();
    ~frmExport() override;

    // The prefix of the temporary bitmap a save writes first.
    static constexpr const char* kTempFilePrefix = "QZT";

    // Sets the dialog up and shows it modally; returns at once when there is
    // nothing to export.
    void Display();

    // The controls, by the names the user and the scripts know them by.
    ui::Label* lblPictureOptions = nullptr;
    ui::Line* Line1 = nullptr;
    ui::Label* lblWhatToSave = nullptr;
    std::array<ui::OptionButton*, 2> optSavePicture{};
    ui::Label* lblWorksheetRange = nullptr;
    ui::TextBox* txtWorksheetRange = nullptr;
    ui::PushButton* cmdSelectRange = nullptr;
    ui::PushButton* cmdRefresh = nullptr;
    ui::CheckBox* chkHideGridlines = nullptr;
    ui::PictureBox* picBorder = nullptr;
    ui::PictureBox* picExcel = nullptr;
    ui::PushButton* cmdSave = nullptr;
    ui::CommonDialog CommonDialog1;

private:
    friend class frmExportAccess;

    bool SetSheetContentRange();
    std::string GetShapesRange(excel::Worksheet& sheet);
    void InitializePictureSettings();
    void EnableRangeSelection(bool enable);
    void SetPictureImage();
    void ReleasePictureObjects();

    void optSavePicture_Click(int Index);
    void cmdSelectWorksheetRange_Click();
    void cmdRefresh_Click();
    void cmdSave_Click();
    void cmdCancel_Click() override;

    // Capture and writing.
    bool GetFlowchartFromClipboard();
    bool GetRangeFromClipboard();
    bool LoadImageFromClipboard(long& handle);
    bool GetClipboardPicture(std::shared_ptr<os::Picture>& picture);
    std::string GetFileProperties();
    bool SaveFlowchartAsPicture();

    bool HasShapes();
    os::ImageLibrary& Library();

    std::string m_ModuleName;
    bool m_Initializing = false;
    long m_PreviewWidth = 0;
    long m_PreviewHeight = 0;
    long m_ImageHandle = 0;
    long m_ImageFormat = 0;
    long m_SaveFlags = 0;
    std::string m_FileExtension;
    std::shared_ptr<excel::Worksheet> m_Worksheet;
    std::unique_ptr<os::ImageLibrary> m_ImageLib;
};

}  // namespace quillfen
