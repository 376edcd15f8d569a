#include "host/dsrConnect.h"

#include <pugixml.hpp>

#include <initializer_list>
#include <set>
#include <string_view>

#include "foundation/MErrorHandler.h"
#include "foundation/MGlobalVariables.h"
#include "foundation/MLoadPictureGDI.h"
#include "foundation/MSpecialFolders.h"
#include "foundation/MUtilities.h"
#include "foundation/Trap.h"
#include "host/CEventHandler.h"
#include "host/CCommandBarBuilder.h"
#include "host/CControlEvents.h"
#include "host/CWorkbookEvents.h"
#include "host/CommandDispatch.h"
#include "host/CommandWords.h"
#include "platform/Platform.h"
#include "platform/excel/Application.h"
#include "platform/excel/Workbook.h"
#include "platform/office/RibbonControl.h"
#include "platform/office/RibbonUI.h"
#include "platform/os/Clipboard.h"
#include "platform/os/FileSystem.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBars.h"
#include "platform/os/Picture.h"
#include "platform/ui/MessageBoxes.h"
#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "tools/frmExport.h"

namespace quillfen {

namespace {

constexpr const char* kModule = "dsrConnect";
constexpr const char* kStopId = "rxQuillfenStopFlowcharting";

// The controls the add-in names itself, by the routine that invalidates them.
constexpr std::initializer_list<const char*> kRunControls = {
    "rxQuillfenCreateKey", "rxQuillfenExtractText", "rxQuillfenQuillfenSettings", "rxQuillfenStartFlowcharting",
    kStopId};
constexpr std::initializer_list<const char*> kWizardControls = {
    "rxQuillfenApplyStyles", "rxQuillfenStyleWizard", "rxQuillfenFlowchartWizard", "rxQuillfenSavePicture"};

// The four controls whose label and visibility the add-in gives, in the
// order they are asked about.
struct WizardLabel {
    const char* id;
    const char* label;
};
constexpr WizardLabel kWizardLabels[] = {
    {"rxQuillfenApplyStyles", "Default Styles"},
    {"rxQuillfenStyleWizard", "Style Wizard"},
    {"rxQuillfenSavePicture", "Export as Picture"},
    {"rxQuillfenFlowchartWizard", "Flowchart Wizard"},
};

os::FileSystem& Files() {
    os::FileSystem* files = platform::Current().files;
    if (files == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *files;
}

using MGlobalVariables::App;

std::string WithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The whole number that begins the version text ("12.0" gives 12), read
// with the decimal point whatever the user's locale.
std::int32_t MajorVersion(const std::string& version) {
    size_t end = 0;
    while (end < version.size() && ((version[end] >= '0' && version[end] <= '9') || version[end] == '.')) ++end;
    auto number = VbRules::ParseNumber(version.substr(0, end));
    return number ? VbRules::CLng(VbRules::Int(*number)) : 0;
}

// The namespace an element is in: the one its prefix (or, without one, the
// default) is bound to on it or the nearest ancestor that binds it.
std::string_view NamespaceOf(pugi::xml_node node) {
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    const std::string binding = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (; node; node = node.parent())
        if (const pugi::xml_attribute a = node.attribute(binding.c_str())) return a.value();
    return "";
}

std::string_view LocalName(pugi::xml_node node) {
    const std::string_view name = node.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

constexpr const char* kCustomUI2006 = "http://schemas.microsoft.com/office/2006/01/customui";
constexpr const char* kCustomUI2009 = "http://schemas.microsoft.com/office/2009/07/customui";

// What the host makes of a ribbon description, read ahead of it.
struct RibbonCheck {
    // Why the host would show no tab at all ("" when it takes it): not
    // well-formed, not a ribbon description of a namespace it knows, or a
    // control id empty or repeated.
    std::string refused;
    // The ribbon commands it has no clickable control for.
    std::vector<std::string> missing;
};

RibbonCheck CheckRibbon(const std::string& xml, std::int32_t hostVersion) {
    RibbonCheck check;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        check.refused = std::string("it is not well-formed XML (") + parsed.description() + " at byte " +
                        std::to_string(parsed.offset) + ")";
        return check;
    }
    // The namespace counts, not the prefix it is written with.
    const pugi::xml_node root = doc.document_element();
    const std::string_view ns = NamespaceOf(root);
    if (LocalName(root) != "customUI" || !(ns == kCustomUI2006 || (hostVersion >= 14 && ns == kCustomUI2009))) {
        check.refused = "it is not a ribbon description";
        return check;
    }
    // Every id the description gives must name one control: the host refuses
    // the whole description for an empty or a repeated one.
    std::set<std::string_view> ids;
    for (const pugi::xpath_node& n : root.select_nodes("//*[@id]")) {
        const std::string_view id = n.node().attribute("id").value();
        if (id.empty()) {
            check.refused = "one of its controls has an empty id";
            return check;
        }
        if (!ids.insert(id).second) {
            check.refused = "the control id \"" + std::string(id) + "\" is given more than once";
            return check;
        }
    }
    std::set<std::string> clickable;
    for (const pugi::xpath_node& n : root.select_nodes("//*[@id and @onAction]"))
        if (std::string_view(n.node().attribute("onAction").value()) == "rxQuillfen_OnAction")
            clickable.insert(CommandWords::FromRibbonId(n.node().attribute("id").value()));
    for (const CommandWords::Row& row : CommandWords::Table())
        if (row.onRibbon && clickable.count(row.word) == 0) check.missing.push_back(row.word);
    return check;
}

}  // namespace

dsrConnect::dsrConnect() {
    m_Callbacks.onLoad["rxQuillfen_OnLoad"] = [this](office::RibbonUI& ribbon) { rxQuillfen_OnLoad(ribbon); };
    m_Callbacks.onAction["rxQuillfen_OnAction"] = [this](const office::RibbonControl& c) { rxQuillfen_OnAction(c); };
    m_Callbacks.loadImage["rxQuillfen_LoadImage"] = [this](const std::string& id) { return rxQuillfen_LoadImage(id); };
    m_Callbacks.getBoolean["rxQuillfen_GetEnabled"] = [this](const office::RibbonControl& c) {
        return rxQuillfen_GetEnabled(c);
    };
    m_Callbacks.getBoolean["rxQuillfen_GetVisible"] = [this](const office::RibbonControl& c) {
        return rxQuillfen_GetVisible(c);
    };
    m_Callbacks.getText["rxQuillfen_GetLabel"] = [this](const office::RibbonControl& c) {
        return rxQuillfen_GetLabel(c);
    };
}

dsrConnect::~dsrConnect() { ShutdownApplication(); }

void dsrConnect::AddinInstance_OnConnection(excel::Application& Application, office::ext_ConnectMode ConnectMode) {
    m_StartupComplete = false;
    m_State = State::Connected;
    bool connected = Trap({kModule, "AddinInstance_OnConnection", kEntryPoint}, [&] {
        MGlobalVariables::ExcelApp = &Application;
        MGlobalVariables::ExcelVersion = MajorVersion(Application.Version());
        MGlobalVariables::InitGlobalVariables();
        if (MGlobalVariables::ExcelVersion < 12) CreateToolbar();
        else m_EventHandler = std::make_unique<CEventHandler>();
        MUtilities::SetHelpFile(WithSeparator(Files().InstallFolder()) + MUtilities::kHelpFileName);
        // The user's copies are made from these on first use; without them
        // every command fails later with nothing said about why.
        for (const char* name : {"quillfen.cfg", "symbols.ini"}) {
            const std::string path = WithSeparator(Files().InstallFolder()) + name;
            if (!Files().FileExists(path))
                MErrorHandler::LogEvent(kModule, "AddinInstance_OnConnection", "Install file missing: " + path);
        }
        // An export killed before it deleted its temporary bitmap (tens of
        // megabytes) left it in the temporary folder.
        MSpecialFolders::RemoveLeftoverTempFiles(frmExport::kTempFilePrefix);
    });
    if (!connected) {
        ShutdownApplication();
        return;
    }
    // Loaded into a running host, the add-in hears no start-up complete; it
    // takes that step itself, or Stop could never be enabled.
    if (ConnectMode == office::ext_cm_AfterStartup) AddinInstance_OnStartupComplete();
}

void dsrConnect::AddinInstance_OnStartupComplete() {
    if (!Live()) return;
    Trap({kModule, "AddinInstance_OnStartupComplete", kEntryPoint}, [&] {
        if (MGlobalVariables::ExcelVersion < 12) PopulateToolbar();
        m_StartupComplete = true;
    });
}

void dsrConnect::AddinInstance_OnDisconnection(office::ext_DisconnectMode /*RemoveMode*/) {
    if (m_State == State::Connected && !MGlobalVariables::ShutdownDone) ShutdownApplication();
}

void dsrConnect::ShutdownApplication() {
    if (m_State != State::Connected) return;
    m_State = State::ShutDown;
    MGlobalVariables::ShutdownDone = true;
    if (MGlobalVariables::ExcelVersion >= 12) {
        IgnoreErrors([&] { MGlobalVariables::RibbonUI = nullptr; });
        IgnoreErrors([&] { m_WorkbookEvents.reset(); });
    } else {
        IgnoreErrors([&] { CloseFlowchartShapesToolbars(); });
        if (CommandBarBuilder) {
            IgnoreErrors([&] { CommandBarBuilder->StoreCommandBarPosition(); });
            IgnoreErrors([&] { CommandBarBuilder->ResetCommandBar(); });
        }
        CommandBarBuilder.reset();
        // Its command layer goes with it, and a run with that.
        IgnoreErrors([&] { m_ControlEvents.reset(); });
    }
    // A run still going is dropped with the command layer, without an end
    // terminator; the host must still be there for that.
    IgnoreErrors([&] { m_EventHandler.reset(); });
    MGlobalVariables::ExcelApp = nullptr;
}

// A bar that cannot be made is logged; the connection goes on without it.
void dsrConnect::CreateToolbar() {
    Trap({kModule, "CreateToolbar", kLogOnly}, [&] {
        m_MenuName = "Quillfen";
        m_MenuTag = "Quillfen";
        CommandBarBuilder = std::make_unique<CCommandBarBuilder>();
        if (!CommandBarBuilder->CreateCommandBar(m_MenuName, m_MenuTag))
            throw VbError(MErrorHandler::ErrAlreadyReported, "The command bar could not be created");
    });
}

void dsrConnect::PopulateToolbar() {
    excel::Application& app = App();
    IgnoreErrors([&] { app.SetScreenUpdating(false); });
    Trap({kModule, "PopulateToolbar", kLogOnly}, [&] {
        if (MGlobalVariables::ExcelVersion == 9) SaveClipboard();
        if (!CommandBarBuilder || !CommandBarBuilder->CreateCommandBarControls())
            throw VbError(MErrorHandler::ErrAlreadyReported, "The command bar could not be filled");
        m_ControlEvents = std::make_unique<CControlEvents>();
        m_ControlEvents->InitializeMenu(m_MenuName, m_MenuTag);
        CommandBarBuilder->DisableStopButton();
    });
    // The user's clipboard comes back also when the bar failed half-way.
    if (MGlobalVariables::ExcelVersion == 9) RestoreClipboard();
    IgnoreErrors([&] { app.SetScreenUpdating(true); });
}

// Every format the user had is kept, not only the first of a list; when
// any of them cannot be read nothing is kept, and the clipboard is then
// left to the faces rather than overwritten with a hollow copy.
void dsrConnect::SaveClipboard() {
    m_SavedClipboard.reset();
    IgnoreErrors([&] {
        os::Clipboard* board = platform::Current().clipboard;
        if (board == nullptr || !board->Open()) throw VbError(521, "Can't open Clipboard");
        std::vector<std::pair<unsigned, std::vector<std::uint8_t>>> saved;
        bool whole = IgnoreErrors([&] {
            for (unsigned format : board->Formats()) {
                auto data = board->GetData(format);
                if (!data) throw VbError(vberr::kApplicationDefined, "The clipboard's data cannot be read");
                saved.emplace_back(format, std::move(*data));
            }
        });
        board->Close();
        if (whole) m_SavedClipboard = std::move(saved);
    });
}

void dsrConnect::RestoreClipboard() {
    if (!m_SavedClipboard) return;
    IgnoreErrors([&] {
        os::Clipboard* board = platform::Current().clipboard;
        if (board == nullptr || !board->Open()) throw VbError(521, "Can't open Clipboard");
        IgnoreErrors([&] {
            board->Empty();
            for (auto& [format, data] : *m_SavedClipboard) board->SetData(format, data);
        });
        board->Close();
    });
    m_SavedClipboard.reset();
}

// The host's own shape bars that the Symbols button showed; the host may
// refuse to delete them.
void dsrConnect::CloseFlowchartShapesToolbars() {
    for (const char* name : {"Flowchart", "Connectors", "Callouts"})
        IgnoreErrors([&] {
            auto bar = App().CommandBars().Item(name);
            if (!bar->Visible()) return;
            bar->SetVisible(false);
            bar->Delete();
        });
}

std::string dsrConnect::RibbonFolder() const { return WithSeparator(Files().InstallFolder()) + "ribbon/"; }

// The description is read even after a shut-down, so the host still shows
// the tab; its callbacks then do nothing. The host skips a description it
// cannot take without a word, and clicks then find no control: a missing
// one, or one the host would refuse, is named here with the remedy. One
// that lacks a command's control still gives every other command, so it is
// handed over and only what it lacks is logged.
std::string dsrConnect::IRibbonExtensibility_GetCustomUI(const std::string& /*RibbonID*/) {
    return Trap({kModule, "IRibbonExtensibility_GetCustomUI", kEntryPoint}, std::string(), [&] {
        const std::string path = RibbonFolder() + "quillfen_ribbon.xml";
        const std::string named = "The Quillfen ribbon description " + path;
        const std::string remedy = ".\r\nPlease re-install the software.";
        std::string xml;
        try {
            xml = Files().ReadBytes(path);
        } catch (const VbError& e) {
            const bool missing = e.Number() == vberr::kFileNotFound || e.Number() == vberr::kPathNotFound;
            throw VbError(e.Number(),
                          named + (missing ? " cannot be found" : " cannot be read: " + e.Description()) + remedy);
        }
        const RibbonCheck check = CheckRibbon(xml, MGlobalVariables::ExcelVersion);
        if (!check.refused.empty())
            throw VbError(vberr::kApplicationDefined, named + " is damaged: " + check.refused + remedy);
        if (!check.missing.empty()) {
            std::string words;
            for (const std::string& w : check.missing) words += (words.empty() ? "\"" : ", \"") + w + "\"";
            MErrorHandler::LogEvent(kModule, "IRibbonExtensibility_GetCustomUI",
                                    named + " has no control for the command" +
                                        (check.missing.size() > 1 ? "s " : " ") + words +
                                        ". Please re-install the software");
        }
        return xml;
    });
}

void dsrConnect::rxQuillfen_OnLoad(office::RibbonUI& ribbon) {
    if (!Live()) return;
    MGlobalVariables::RibbonUI = &ribbon;
}

std::shared_ptr<os::Picture> dsrConnect::rxQuillfen_LoadImage(const std::string& ImageId) {
    if (!Live()) return nullptr;
    return Trap({kModule, "rxQuillfen_LoadImage", kEntryPoint}, std::shared_ptr<os::Picture>(),
                [&] { return MLoadPictureGDI::LoadPictureGDI(RibbonFolder() + ImageId); });
}

bool dsrConnect::FlowchartingInProgress() const {
    if (m_EventHandler && m_EventHandler->FlowchartingInProgress()) return true;
    const CEventHandler* bar = m_ControlEvents ? m_ControlEvents->EventHandler() : nullptr;
    return bar != nullptr && bar->FlowchartingInProgress();
}

bool dsrConnect::rxQuillfen_GetEnabled(const office::RibbonControl& Control) {
    if (!Live()) return false;
    return Trap({kModule, "rxQuillfen_GetEnabled", kLogOnly}, false, [&] {
        if (!m_EventHandler) m_EventHandler = std::make_unique<CEventHandler>();
        if (Control.Id() == kStopId) return m_StartupComplete && m_EventHandler->FlowchartingInProgress();
        return !m_StartupComplete || !m_EventHandler->FlowchartingInProgress();
    });
}

bool dsrConnect::rxQuillfen_GetVisible(const office::RibbonControl& Control) {
    if (!Live()) return false;
    return Trap({kModule, "rxQuillfen_GetVisible", kLogOnly}, false, [&] {
        std::string id = Control.Id();
        for (const auto& w : kWizardLabels)
            if (id == w.id) return true;
        return false;
    });
}

std::string dsrConnect::rxQuillfen_GetLabel(const office::RibbonControl& Control) {
    if (!Live()) return "";
    return Trap({kModule, "rxQuillfen_GetLabel", kLogOnly}, std::string(), [&] {
        std::string id = Control.Id();
        for (const auto& w : kWizardLabels)
            if (id == w.id) return std::string(w.label);
        return std::string();
    });
}

void dsrConnect::InvalidateRibbonContols() {
    Trap({kModule, "InvalidateRibbonContols", kLogOnly}, [&] {
        for (const char* id : kRunControls) {
            if (MGlobalVariables::RibbonUI == nullptr)
                throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
            MGlobalVariables::RibbonUI->InvalidateControl(id);
        }
    });
}

void dsrConnect::InvalidateWizardRibbonControls() {
    Trap({kModule, "InvalidateWizardRibbonControls", kLogOnly}, [&] {
        for (const char* id : kWizardControls) {
            if (MGlobalVariables::RibbonUI == nullptr)
                throw VbError(vberr::kObjectNotSet, "Object variable or With block variable not set");
            MGlobalVariables::RibbonUI->InvalidateControl(id);
        }
    });
}

void dsrConnect::rxQuillfen_OnAction(const office::RibbonControl& Control) {
    if (!Live()) return;
    Trap({kModule, "rxQuillfen_OnAction", kEntryPoint}, [&] {
        if (MUtilities::ExcelInEditMode()) {
            IgnoreErrors([] {
                MUtilities::MsgBox(std::string("Cannot run a Quillfen function") + "\r\n" +
                                       "when Excel is in Edit mode." + "\r\n\r\n" +
                                       "Press {ENTER} or {ESC} to exit edit mode.",
                                   ui::vbExclamation | ui::vbOKOnly, "Quillfen - Excel in Edit Mode");
            });
            return;
        }
        std::string word = CommandWords::FromRibbonId(Control.Id());
        if (!m_EventHandler) m_EventHandler = std::make_unique<CEventHandler>();
        const CommandWords::Row* row = CommandWords::FindRibbon(word);
        if (row == nullptr) return;
        switch (CommandDispatch::Run(row->command, *m_EventHandler)) {
            case CommandDispatch::After::Started:
                InvalidateRibbonContols();
                InvalidateWizardRibbonControls();
                WatchActiveWorkbook();
                break;
            case CommandDispatch::After::Stopped:
                InvalidateRibbonContols();
                InvalidateWizardRibbonControls();
                IgnoreErrors([&] { m_WorkbookEvents.reset(); });
                break;
            case CommandDispatch::After::Nothing:
            case CommandDispatch::After::SymbolToolbars: break;
        }
    });
}

void dsrConnect::WatchActiveWorkbook() {
    m_WorkbookEvents.reset();
    m_WorkbookEvents = CommandDispatch::WatchActiveWorkbook([this] { m_WorkbookEvents_WorkbookBeforeClose(); },
                                                            [this] { m_WorkbookEvents_WorkbookBeforePrint(); },
                                                            [this] { m_WorkbookEvents_WorkbookBeforeSave(); });
}

void dsrConnect::m_WorkbookEvents_WorkbookBeforeClose() { EndRunForWorkbook(); }
void dsrConnect::m_WorkbookEvents_WorkbookBeforePrint() { EndRunForWorkbook(); }
void dsrConnect::m_WorkbookEvents_WorkbookBeforeSave() { EndRunForWorkbook(); }

void dsrConnect::EndRunForWorkbook() {
    CommandDispatch::EndRunForWorkbook(
        m_EventHandler.get(),
        [this] {
            InvalidateRibbonContols();
            InvalidateWizardRibbonControls();
        },
        m_WorkbookEvents);
}

}  // namespace quillfen
