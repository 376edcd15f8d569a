#pragma once

#include <memory>
#include <string>

namespace quillfen::os {
class Picture;
}
namespace quillfen::office {
class CommandBar;
class CommandBarControl;
}  // namespace quillfen::office

namespace quillfen {

// The add-in's temporary command bar for hosts before version 12: it adds
// the bar where the user left it last time, fills it with the add-in's
// buttons and pop-ups (custom controls carry the command in their
// Parameter and the menu tag that routes their clicks to the add-in) and a
// choice of the host's own drawing controls, keeps the bar's visibility and
// position in the settings store, and deletes the bar again.
class CCommandBarBuilder {
public:
    CCommandBarBuilder() = default;
    CCommandBarBuilder(const CCommandBarBuilder&) = delete;
    CCommandBarBuilder& operator=(const CCommandBarBuilder&) = delete;

    // Deletes the first bar named exactly as the add-in's bar.
    void ResetCommandBar();
    // Adds the bar with its features pop-up and restores its stored
    // visibility and position. False after a failure it has logged.
    bool CreateCommandBar(const std::string& MenuName, const std::string& MenuTag);
    // Fills the bar. False after a failure it has logged.
    bool CreateCommandBarControls();
    void DisableStopButton();
    void StoreCommandBarPosition();

    // The face picture of a face id, and its mask (face id + 100), from the
    // install folder; null when missing.
    static std::shared_ptr<os::Picture> LoadFace(long faceId);

private:
    void AddToolbarButton(const std::string& Parameter, const std::string& Caption, const std::string& TooltipText,
                          long FaceId, bool BeginGroup);
    void AddMenuButton(office::CommandBarControl& Popup, const std::string& Parameter, const std::string& Caption,
                       long FaceId, bool BeginGroup);
    void AddBuiltInButton(office::CommandBarControl& Popup, long ControlId, const std::string& Caption,
                          bool BeginGroup);
    bool SetFace(office::CommandBarControl& Button, long FaceId);
    bool PasteButtonFace(office::CommandBarControl& Button, long FaceId);
    bool SetButtonPicture(office::CommandBarControl& Button, long FaceId);
    void RestoreCommandBarPosition();
    void AddFeaturesButtons(office::CommandBarControl& Popup);
    bool AddCommonButtons();
    void AddFlowChartButtons(office::CommandBarControl& InsertPopup);
    void AddConnectorButtons(office::CommandBarControl& InsertPopup);
    void AddCalloutButtons(office::CommandBarControl& InsertPopup);
    void AddMoreShapeButtons(office::CommandBarControl& InsertPopup);
    struct Submenu;
    // The pattern the four sub-menus share.
    void AddSubmenu(office::CommandBarControl& InsertPopup, const Submenu& Menu);
    void AddDrawingToolButtons(office::CommandBarControl& Popup);

    std::string m_MenuName;
    std::string m_MenuTag;
    std::shared_ptr<office::CommandBar> m_CommandBar;
};

// The one builder of a connection before version 12: made when the add-in
// connects, released at shut-down after the bar is deleted.
inline std::unique_ptr<CCommandBarBuilder> CommandBarBuilder;

}  // namespace quillfen
