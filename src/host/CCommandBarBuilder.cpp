/*
 * Builds the add-in's toolbar in the host's command bars, and saves and restores where it sits.
 * CreateCommandBar must run first: it removes any bar of the same name, adds a new one whose first
 * control is the Quillfen features popup, and restores the stored position.
 * CreateCommandBarControls then fills that popup and adds the buttons, the Insert and Drawing
 * Tools popups and the Help popup. Faces come from PNG files in the install folder, pasted on
 * version 9. Most steps are wrapped, so a refused control or setting is skipped without stopping
 * the rest.
 */
#include "host/CCommandBarBuilder.h"

#include <cctype>
#include <vector>

#include "foundation/MCopyTransparent.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/Trap.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBarControls.h"
#include "platform/office/CommandBars.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ImageLoader.h"
#include "platform/os/Picture.h"
#include "platform/os/SettingsStore.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

constexpr const char* kModule = "CCommandBarBuilder";
constexpr const char* kSettingsApp = "Quillfen";
constexpr const char* kSection = "CommandBarSettings";
// Passed as the colour argument to CopyTransparentButtonFace when a face is pasted on version 9.
constexpr long kMagenta = 0x00FF00FF;
// Used both as the built-in control id and as the face id of the Select Objects button.
constexpr long kSelectObjects = 182;
// A face's mask file is numbered this much higher: face 113 takes its mask from Face213.png.
constexpr long kMaskOffset = 100;

using office::CommandBarControl;

// A custom menu entry: the parameter it carries, its caption, the number of its face file (0 for
// caption only) and whether a group divider comes before it.
struct Item {
    const char* parameter;
    const char* caption;
    long faceId;
    bool beginGroup;
};

// Entries of the Quillfen features popup, in menu order; rows with beginGroup true start a new
// group.
constexpr Item kFeatures[] = {
    {"CreateGrid", "Create a Grid", 113, true},
    {"ToggleGridLines", "Toggle Grid Lines", 114, false},
    {"ClearShading", "Clear Shading", 121, false},
    {"CreateKey", "Create a Symbol Key", 105, true},
    {"ExtractText", "Extract Flowchart Text", 115, false},
    {"ShapeSelectionTool", "Shape Selection Tool...", 116, false},
    {"ApplyStyles", "Apply Styles", 117, true},
    {"StyleWizard", "Style Wizard", 122, false},
    {"SavePicture", "Save Flowchart as Picture...", 118, false},
};

// A custom toolbar button; its caption is shown only when its face cannot be set.
struct Button {
    const char* parameter;
    const char* caption;
    const char* tooltip;
    long faceId;
    bool beginGroup;
};

constexpr Button kButtons[] = {
    {"QuillfenSettings", "Settings", "Modify the Quillfen Settings", 101, true},
    {"StartFlowcharting", "Start", "Start / Restart Flowcharting", 102, false},
    {"StopFlowcharting", "Stop", "Stop Flowcharting", 103, false},
    {"FlowchartWizard", "Wizard", "Text-To-Flowchart Wizard", 109, false},
    {"SymbolToolbars", "Symbols", "Toggle the Symbol Toolbars", 106, true},
};

// The custom entries at the top of the Insert popup, ahead of its submenus.
constexpr Item kInsertItems[] = {
    {"InsertFlowLine", "Flow Line Insertion Tool...", 119, true},
    {"InsertBranch", "Insert Branch...", 120, false},
};

constexpr Item kHelpItems[] = {
    {"QuillfenHelp", "Help Contents...", 107, false},
    {"CheckForUpdates", "Check for Updates...", 110, false},
    {"AboutQuillfen", "About Quillfen...", 112, false},
};

// A host control added by its id, which also serves as its face id, with the caption it is given.
struct BuiltIn {
    long id;
    const char* caption;
    bool beginGroup;
};

// The Flowchart Symbol submenu; rows stand in menu order, which is why the ids do not run in
// sequence.
const std::vector<BuiltIn> kFlowchartSymbols = {
    {1190, "Process", false},
    {1191, "Alternate Process", false},
    {1192, "Decision", false},
    {1193, "Data", false},
    {1194, "Predefined Process", false},
    {1195, "Internal Storage", false},
    {1196, "Document", false},
    {1197, "Multidocument", false},
    {1198, "Terminator", false},
    {1199, "Preparation", false},
    {1200, "Manual Input", false},
    {1201, "Manual Operation", false},
    {1202, "Connector", false},
    {1203, "Off-page Connector", false},
    {1204, "Card", false},
    {1205, "Punched Tape", false},
    {1206, "Summing Junction", false},
    {1207, "Or", false},
    {1208, "Collate", false},
    {1209, "Sort", false},
    {1210, "Extract", false},
    {1211, "Merge", false},
    {1213, "Stored Data", false},
    {1218, "Delay", false},
    {1214, "Sequential Access Storage", false},
    {1215, "Magnetic Disk", false},
    {1216, "Direct Access Storage", false},
    {1217, "Display", false},
};

const std::vector<BuiltIn> kConnectors = {
    {1042, "Straight", false},  {2640, "Straight Arrow", false}, {2641, "Straight Double-Arrow", false},
    {1043, "Elbow", false},     {2642, "Elbow Arrow", false},    {2643, "Elbow Double-Arrow ", false},
    {1044, "Curved", false},    {2644, "Curved Arrow", false},   {2645, "Curved Double-Arrow", false},
};

const std::vector<BuiltIn> kCallouts = {
    {1172, "Rectangular", false},     {1173, "Rounded Rectangular", false}, {1174, "Oval", false},
    {1175, "Cloud", false},           {1219, "Line 1 - Border", true},      {1176, "Line 2 - Border", false},
    {1177, "Line 3 - Border", false}, {1178, "Line 4 - Border", false},     {1220, "Line 1 - Accent", false},
    {1221, "Line 2 - Accent", false}, {1222, "Line 3 - Accent", false},     {1223, "Line 4 - Accent", false},
};

const std::vector<BuiltIn> kBlockArrows = {
    {1142, "Right Arrow", false},
    {1143, "Left Arrow", false},
    {1144, "Up Arrow", false},
    {1145, "Down Arrow", false},
};

// Contents of the Drawing Tools popup; three rows start groups.
const std::vector<BuiltIn> kDrawingTools = {
    {3990, "Select Multiple Objects", false}, {549, "Snap to Grid", false},    {1402, "Snap to Shape", false},
    {1033, "Reroute Connectors", false},      {164, "Group Shapes", true},     {165, "Ungroup Shapes", false},
    {338, "Regroup Shapes", false},           {166, "Bring to Front", true},   {167, "Send to Back", false},
    {170, "Bring Forward", false},            {171, "Send Backward", false},   {199, "Rotate Left", true},
    {198, "Rotate Right", false},
};

// Id of the host popup appended after the drawing tools.
constexpr long kMoreDrawingTools = 30080;

// Throws Object required when the platform has no settings store. Every caller wraps the call, so
// saving or restoring that value is skipped.
os::SettingsStore& Store() {
    os::SettingsStore* store = platform::Current().settings;
    if (store == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *store;
}

// A stored value as the whole number it must be; anything else (missing,
// text, a fraction) fails as the conversion does.
long WholeNumber(const std::string& text) {
    // For example " 42 " gives 42, while "4.5", "" and a lone sign fail. At most nine digits keep
    // the value within a 32-bit long, so stol cannot overflow.
    std::string t = VbRules::Trim(text);
    size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i >= t.size() || t.size() - i > 9) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    for (size_t k = i; k < t.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(t[k]))) throw VbError(vberr::kTypeMismatch, "Type mismatch");
    return std::stol(t);
}

// The empty default makes a missing number fail in WholeNumber, so that setting is left as the bar
// has it.
std::string Stored(const std::string& key, const std::string& defaultValue = "") {
    return Store().GetSetting(kSettingsApp, kSection, key, defaultValue);
}

std::shared_ptr<CommandBarControl> AddPopup(office::CommandBarControls& controls, const std::string& parameter) {
    return controls.Add(office::msoControlPopup, office::kCustomControlId, parameter, true);
}

}  // namespace

// What AddSubmenu needs: the procedure name its errors report under, the popup's parameter and
// caption, and the built-in controls it lists.
struct CCommandBarBuilder::Submenu {
    const char* procedure;
    const char* parameter;
    const char* caption;
    const std::vector<BuiltIn>* items;
};

// Deletes only the first bar named like this menu, then stops. Any error is ignored, leaving the
// bars as they are.
void CCommandBarBuilder::ResetCommandBar() {
    IgnoreErrors([&] {
        office::CommandBars& bars = MGlobalVariables::App().CommandBars();
        for (long i = 1; i <= bars.Count(); ++i) {
            auto bar = bars.Item(i);
            if (bar->Name() == m_MenuName) {
                bar->Delete();
                return;
            }
        }
    });
}

// Removing the old bar first means a second call replaces the bar rather than adding another of
// the same name. Returns false, with the error only logged, when adding the bar or its popup
// fails.
bool CCommandBarBuilder::CreateCommandBar(const std::string& MenuName, const std::string& MenuTag) {
    return Trap({kModule, "CreateCommandBar", kLogOnly}, false, [&] {
        m_MenuName = MenuName;
        m_MenuTag = MenuTag;
        ResetCommandBar();
        m_CommandBar = MGlobalVariables::App().CommandBars().Add(m_MenuName, office::msoBarTop, false, true);
        // Must be the bar's first control, because CreateCommandBarControls finds the features
        // popup as item 1.
        auto features = AddPopup(m_CommandBar->Controls(), "QuillfenFeatures");
        features->SetCaption("Quillfen");
        features->SetTooltipText("Quillfen Flowcharting Tools");
        // Needs m_CommandBar set above; with no stored settings it only makes the bar visible.
        RestoreCommandBarPosition();
        return true;
    });
}

bool CCommandBarBuilder::CreateCommandBarControls() {
    // Stays false unless every step up to the Help popup runs; after that it takes whatever
    // AddCommonButtons returned.
    bool result = false;
    bool common = false;
    Trap({kModule, "CreateCommandBarControls", kLogOnly}, [&] {
        // Without CreateCommandBar first there is no bar, and this failure is logged under
        // CreateCommandBarControls.
        if (!m_CommandBar) throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
        auto features = m_CommandBar->Controls().Item(1);
        AddFeaturesButtons(*features);
        for (const Button& b : kButtons) AddToolbarButton(b.parameter, b.caption, b.tooltip, b.faceId, b.beginGroup);
        // A host control added by id and shown as an icon with the same face id; no caption is
        // set.
        auto select = m_CommandBar->Controls().Add(office::msoControlButton, kSelectObjects, "", true);
        select->SetStyle(office::msoButtonIcon);
        select->SetFaceId(kSelectObjects);
        select->SetTooltipText("Select Objects");
        common = AddCommonButtons();
        auto help = AddPopup(m_CommandBar->Controls(), "QuillfenHelpPopup");
        help->SetBeginGroup(true);
        help->SetCaption("Help");
        for (const Item& i : kHelpItems) AddMenuButton(*help, i.parameter, i.caption, i.faceId, i.beginGroup);
        // Failures inside entries and submenus are trapped where they happen, so false comes from
        // AddCommonButtons or from a step that fails directly in this body.
        result = common;
    });
    return result;
}

void CCommandBarBuilder::AddFeaturesButtons(CommandBarControl& Popup) {
    Trap({kModule, "AddFeaturesButtons", kLogOnly}, [&] {
        for (const Item& i : kFeatures) AddMenuButton(Popup, i.parameter, i.caption, i.faceId, i.beginGroup);
    });
}

bool CCommandBarBuilder::AddCommonButtons() {
    return Trap({kModule, "AddCommonButtons", kLogOnly}, false, [&] {
        // Each submenu below traps its own failure, so one refused submenu neither stops the next
        // nor changes the result.
        auto insert = AddPopup(m_CommandBar->Controls(), "InsertSymbols");
        insert->SetBeginGroup(true);
        insert->SetCaption("Insert");
        for (const Item& i : kInsertItems) AddMenuButton(*insert, i.parameter, i.caption, i.faceId, i.beginGroup);
        AddFlowChartButtons(*insert);
        AddConnectorButtons(*insert);
        AddCalloutButtons(*insert);
        AddMoreShapeButtons(*insert);
        // Text Box and Hyperlink are host controls placed directly in the Insert popup after the
        // submenus; Hyperlink starts a new group.
        AddBuiltInButton(*insert, 139, "Text Box", false);
        AddBuiltInButton(*insert, 1576, "Hyperlink", true);
        auto drawing = AddPopup(m_CommandBar->Controls(), "QuillfenDrawingTools");
        drawing->SetBeginGroup(true);
        drawing->SetCaption("Drawing Tools");
        AddDrawingToolButtons(*drawing);
        return true;
    });
}

void CCommandBarBuilder::AddFlowChartButtons(CommandBarControl& InsertPopup) {
    AddSubmenu(InsertPopup, {"AddFlowChartButtons", "FlowChartSymbols", "Flowchart Symbol", &kFlowchartSymbols});
}

void CCommandBarBuilder::AddConnectorButtons(CommandBarControl& InsertPopup) {
    AddSubmenu(InsertPopup, {"AddConnectorButtons", "FlowChartConnectors", "Flow Line", &kConnectors});
}

void CCommandBarBuilder::AddCalloutButtons(CommandBarControl& InsertPopup) {
    AddSubmenu(InsertPopup, {"AddCalloutButtons", "FlowChartCallouts", "Callout", &kCallouts});
}

void CCommandBarBuilder::AddMoreShapeButtons(CommandBarControl& InsertPopup) {
    AddSubmenu(InsertPopup, {"AddMoreShapeButtons", "FlowChartBlockArrows", "Block Arrow", &kBlockArrows});
}

// Reports under the submenu's own procedure name, so the log tells which submenu failed.
void CCommandBarBuilder::AddSubmenu(CommandBarControl& InsertPopup, const Submenu& Menu) {
    Trap({kModule, Menu.procedure, kLogOnly}, [&] {
        auto submenu = AddPopup(InsertPopup.Controls(), Menu.parameter);
        submenu->SetCaption(Menu.caption);
        for (const BuiltIn& b : *Menu.items) AddBuiltInButton(*submenu, b.id, b.caption, b.beginGroup);
    });
}

void CCommandBarBuilder::AddDrawingToolButtons(CommandBarControl& Popup) {
    Trap({kModule, "AddDrawingToolButtons", kLogOnly}, [&] {
        for (const BuiltIn& b : kDrawingTools) AddBuiltInButton(Popup, b.id, b.caption, b.beginGroup);
        // Added after the listed tools, with no caption or face set.
        Popup.Controls().Add(office::msoControlPopup, kMoreDrawingTools, "", true);
    });
}

// If the host refuses the button, nothing more is done. Each later property is set on its own, so
// one refusal does not skip the others.
void CCommandBarBuilder::AddToolbarButton(const std::string& Parameter, const std::string& Caption,
                                          const std::string& TooltipText, long FaceId, bool BeginGroup) {
    std::shared_ptr<CommandBarControl> button;
    if (!IgnoreErrors([&] {
            button = m_CommandBar->Controls().Add(office::msoControlButton, office::kCustomControlId, Parameter, true);
        }))
        return;
    IgnoreErrors([&] { button->SetBeginGroup(BeginGroup); });
    IgnoreErrors([&] { button->SetTooltipText(TooltipText); });
    IgnoreErrors([&] { button->SetTag(m_MenuTag); });
    // A button whose face cannot be loaded, pasted or set switches to a caption-only style, so it
    // still shows its caption.
    if (!SetFace(*button, FaceId)) {
        IgnoreErrors([&] { button->SetStyle(office::msoButtonCaption); });
        IgnoreErrors([&] { button->SetCaption(Caption); });
    }
}

// FaceId 0 gives a caption-only entry. Any other id first gets icon and caption, and falls back to
// caption only when SetFace fails.
void CCommandBarBuilder::AddMenuButton(CommandBarControl& Popup, const std::string& Parameter,
                                       const std::string& Caption, long FaceId, bool BeginGroup) {
    std::shared_ptr<CommandBarControl> item;
    if (!IgnoreErrors([&] {
            item = Popup.Controls().Add(office::msoControlButton, office::kCustomControlId, Parameter, true);
        }))
        return;
    IgnoreErrors([&] { item->SetBeginGroup(BeginGroup); });
    IgnoreErrors([&] { item->SetTag(m_MenuTag); });
    bool withFace = false;
    if (FaceId != 0) {
        IgnoreErrors([&] { item->SetStyle(office::msoButtonIconAndCaption); });
        IgnoreErrors([&] { item->SetCaption(Caption); });
        withFace = SetFace(*item, FaceId);
    }
    if (!withFace) {
        IgnoreErrors([&] { item->SetStyle(office::msoButtonCaption); });
        IgnoreErrors([&] { item->SetCaption(Caption); });
    }
}

void CCommandBarBuilder::AddBuiltInButton(CommandBarControl& Popup, long ControlId, const std::string& Caption,
                                          bool BeginGroup) {
    std::shared_ptr<CommandBarControl> control;
    // All steps run in one block, so the first failure ends it; the id doubles as the face id.
    bool done = IgnoreErrors([&] {
        control = Popup.Controls().Add(office::msoControlButton, ControlId, "", true);
        control->SetBeginGroup(BeginGroup);
        control->SetStyle(office::msoButtonIconAndCaption);
        control->SetCaption(Caption);
        control->SetFaceId(ControlId);
    });
    // A control the host does not offer, or one that refuses its caption or
    // face, leaves no item behind.
    if (!done && control) IgnoreErrors([&] { control->Delete(); });
}

// Version 9 gets the face pasted; other versions get a picture and mask set. Both return false
// instead of throwing.
bool CCommandBarBuilder::SetFace(CommandBarControl& Button, long FaceId) {
    return MGlobalVariables::ExcelVersion == 9 ? PasteButtonFace(Button, FaceId) : SetButtonPicture(Button, FaceId);
}

// Builds InstallFolder/faces/FaceN.png and adds the slash when it is missing; an empty folder
// gives the relative path faces/FaceN.png. Throws Object required without a file system or image
// loader.
std::shared_ptr<os::Picture> CCommandBarBuilder::LoadFace(long faceId) {
    os::FileSystem* files = platform::Current().files;
    os::ImageLoader* loader = platform::Current().images;
    if (files == nullptr || loader == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    std::string folder = files->InstallFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return loader->Load(folder + "faces/Face" + std::to_string(faceId) + ".png");
}

bool CCommandBarBuilder::PasteButtonFace(CommandBarControl& Button, long FaceId) {
    return IgnoreErrors([&] {
        auto face = LoadFace(FaceId);
        if (!face) throw VbError(vberr::kFileNotFound, "Resource with identifier '" + std::to_string(FaceId) + "' not found");
        // The face is handed over here and not to PasteFace, so this call has to come first.
        MCopyTransparent::CopyTransparentButtonFace(face, kMagenta);
        Button.PasteFace();
    });
}

bool CCommandBarBuilder::SetButtonPicture(CommandBarControl& Button, long FaceId) {
    return IgnoreErrors([&] {
        auto face = LoadFace(FaceId);
        // Both files are needed: for face 101 these are Face101.png and Face201.png. The error
        // names only the face id.
        auto mask = LoadFace(FaceId + kMaskOffset);
        if (!face || !mask)
            throw VbError(vberr::kFileNotFound, "Resource with identifier '" + std::to_string(FaceId) + "' not found");
        Button.SetPicture(face);
        Button.SetMask(mask);
        Button.SetVisible(true);
    });
}

// Looks only at the bar's own controls, not inside popups, and disables the first whose parameter
// is StopFlowcharting; errors are ignored.
void CCommandBarBuilder::DisableStopButton() {
    IgnoreErrors([&] {
        office::CommandBarControls& controls = m_CommandBar->Controls();
        for (long i = 1; i <= controls.Count(); ++i) {
            auto c = controls.Item(i);
            if (c->Parameter() == "StopFlowcharting") {
                c->SetEnabled(false);
                return;
            }
        }
    });
}

// Each key is read and saved in its own step, so a failed read or save loses only that key.
// Visibility is stored as Y or N, and numbers as decimal text.
void CCommandBarBuilder::StoreCommandBarPosition() {
    if (!m_CommandBar) return;
    auto save = [&](const char* key, auto read) {
        IgnoreErrors([&] { Store().Save(kSettingsApp, kSection, key, read()); });
    };
    save("Visible", [&] { return std::string(m_CommandBar->Visible() ? "Y" : "N"); });
    save("Position", [&] { return std::to_string(m_CommandBar->Position()); });
    save("Left", [&] { return std::to_string(m_CommandBar->Left()); });
    save("Top", [&] { return std::to_string(m_CommandBar->Top()); });
    save("Width", [&] { return std::to_string(m_CommandBar->Width()); });
    save("Height", [&] { return std::to_string(m_CommandBar->Height()); });
    save("RowIndex", [&] { return std::to_string(m_CommandBar->RowIndex()); });
}

void CCommandBarBuilder::RestoreCommandBarPosition() {
    if (!m_CommandBar) return;
    office::CommandBar& bar = *m_CommandBar;
    std::string visible = "NotSet";
    IgnoreErrors([&] { visible = Stored("Visible", "NotSet"); });
    // No stored visibility, or no settings store at all, means nothing was saved: the bar is only
    // made visible and keeps the place it was added at.
    if (visible == "NotSet") {
        IgnoreErrors([&] { bar.SetVisible(true); });
        return;
    }
    IgnoreErrors([&] { bar.SetVisible(visible == "Y"); });
    IgnoreErrors([&] { bar.SetPosition(WholeNumber(Stored("Position"))); });
    long position = office::msoBarTop;
    // Read back after setting, because a stored Position that failed to convert or was refused
    // leaves the bar where it was. The top dock is assumed if the read fails.
    IgnoreErrors([&] { position = bar.Position(); });
    // A floating bar gets its stored left, top, width and height; docked bars get only their row
    // and one coordinate.
    if (position == office::msoBarFloating) {
        IgnoreErrors([&] { bar.SetLeft(WholeNumber(Stored("Left"))); });
        IgnoreErrors([&] { bar.SetTop(WholeNumber(Stored("Top"))); });
        IgnoreErrors([&] { bar.SetWidth(WholeNumber(Stored("Width"))); });
        IgnoreErrors([&] { bar.SetHeight(WholeNumber(Stored("Height"))); });
        return;
    }
    IgnoreErrors([&] { bar.SetRowIndex(WholeNumber(Stored("RowIndex"))); });
    // Top and bottom docks restore their Left; any other position restores its Top.
    if (position == office::msoBarTop || position == office::msoBarBottom)
        IgnoreErrors([&] { bar.SetLeft(WholeNumber(Stored("Left"))); });
    else
        IgnoreErrors([&] { bar.SetTop(WholeNumber(Stored("Top"))); });
}

}  // namespace quillfen
