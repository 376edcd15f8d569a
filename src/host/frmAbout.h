#pragma once

#include <array>
#include <string>

#include "foundation/CDialogFrame.h"

namespace quillfen::ui {
class Image;
class Label;
class Line;
}  // namespace quillfen::ui

namespace quillfen {

// The maker's support page; the "src" key tells the site the visit came
// from the add-in.
inline constexpr const char* kSupportPageAddress = "https://www.dovrane.example/support.htm?src=quillfen";

// The About box: the add-in's title and version, and a link to the support
// page. It fills itself when it is made; the caller shows it modally and
// unloads it.
class frmAbout : public CDialogFrame {
public:
    frmAbout();
    ~frmAbout() override;

private:
    void Form_Load();
    void cmdWebLink_Click();
    void cmdOK_Click() override;

    std::string m_ModuleName;
    ui::PictureBox* picAbout = nullptr;
    ui::Label* lblProgramInfo = nullptr;
    ui::Image* Image1 = nullptr;
    ui::Label* lblTitle = nullptr;
    ui::Label* lblVersion = nullptr;
    ui::Label* Label1 = nullptr;
    ui::Label* lblSupport = nullptr;
    std::array<ui::Line*, 2> linSeparator{};
    ui::PushButton* cmdWebLink = nullptr;
};

}  // namespace quillfen
