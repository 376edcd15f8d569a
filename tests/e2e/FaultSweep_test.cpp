// One whole session (connect, start, entries with a decision, Insert Branch,
// stop, export, disconnect) played once for every member of the host the
// session calls, with that member refusing every call. After each: nothing
// escaped to the host, screen updating and events are on, every entry is in
// a symbol or still in its cell, the user's own group is whole, and the
// user's files are either untouched or wholly written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/dsrConnect.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Range.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageBoxes.h"
#include "standin/Application.h"
#include "standin/FileSystem.h"
#include "standin/Host.h"
#include "standin/Worksheet.h"
#include "standin/session/HostSession.h"
#include "standin/ui/CommonDialogs.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kEntries = {"Receive order", "Check credit", "Items in stock?", "Pick and pack items",
                                           "Ship order"};

// The user of the sweep answers whatever the add-in shows, whether or not a
// refusal changed the way there: each dialog by its name (Cancel for any
// other), the save-file dialog with the picture's path, a message box with
// OK, or else its safest way out.
class SweepUser : public ui::DialogHost, public ui::MessageBoxes, public ui::CommonDialogs {
public:
    SweepUser(standin::Host& host, std::string picture)
        : dialogs_(standin::DialogsOf(host)), common_(standin::CommonDialogsOf(host)), picture_(std::move(picture)) {}

    void ShowModal(ui::Form& form, ui::Form* owner) override {
        static const std::map<std::string, std::vector<std::string>> steps = {
            {"frmStart", {"click cmdOK"}},
            {"frmTerminator", {"click cmdOK"}},
            {"frmInsertTree",
             {"click optBranchType(1)", "set txtShapeText Order more", "set txtBranchLabel Low", "click cmdAdd",
              "click cmdOK"}},
            {"frmExport", {"click cmdSave"}},
            {"frmRestart", {"click cmdOK"}},
        };
        auto it = steps.find(form.Name());
        const std::vector<std::string> wanted =
            it != steps.end() ? it->second : std::vector<std::string>{"click cmdCancel"};
        // When a refusal keeps the dialog open, the user gives up on it.
        dialogs_.Queue(form.Name(), [wanted](standin::UserDriver& user) {
            for (const auto& step : wanted) user.Run(step);
            if (user.GetForm().Visible()) user.Run("click cmdCancel");
        });
        dialogs_.ShowModal(form, owner);
    }
    long MsgBox(const std::string& prompt, long style, const std::string& title) override {
        boxes.push_back(title + ": " + prompt);
        switch (style & 7) {
            case ui::vbOKOnly:
            case ui::vbOKCancel: return ui::vbOK;
            case ui::vbAbortRetryIgnore: return ui::vbAbort;
            case ui::vbYesNo: return ui::vbNo;
            default: return ui::vbCancel;
        }
    }
    std::optional<ui::FontChoice> ChooseFont(const ui::FontRequest&) override { return std::nullopt; }
    std::optional<long> ChooseColor(const ui::ColorRequest&) override { return std::nullopt; }
    std::optional<ui::SaveFileChoice> ChooseSaveFile(const ui::SaveFileRequest& request) override {
        common_.QueueSaveFile(standin::SaveFileAnswer{picture_, "png"});
        return common_.ChooseSaveFile(request);
    }

    std::vector<std::string> boxes;

private:
    standin::DialogHost& dialogs_;
    standin::CommonDialogs& common_;
    std::string picture_;
};

class FaultSweepTest : public testing::StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // The user's own files, as a user who changed a setting has them.
        for (const char* name : {"quillfen.cfg", "symbols.ini"}) {
            std::string bytes = ReadFile(InstallFolder() + "/" + name);
            if (std::string(name) == "quillfen.cfg") bytes += "\r\n; kept by the user\r\n";
            WriteFile(UserFolder() + "/" + name, bytes);
            before_[name] = bytes;
        }
    }

    std::string Picture() const { return DocumentsFolder() + "/flow.png"; }
    excel::Shapes& Shapes() { return host().ActiveWorksheet()->Shapes(); }

    // The session; what escaped to the host, step by step.
    std::vector<std::string> Play(const std::optional<std::string>& refused) {
        std::vector<std::string> escaped;
        auto step = [&](const std::string& what, const std::function<void()>& action) {
            try {
                action();
            } catch (const std::exception& e) {
                escaped.push_back(what + ": " + e.what());
            }
        };
        SweepUser user(host(), Picture());
        auto& services = host().Services();
        services.dialogs = &user;
        services.messageBoxes = &user;
        services.commonDialogs = &user;
        host().Install();

        auto session = std::make_unique<standin::HostSession>(host());
        auto addIn = std::make_unique<dsrConnect>();
        if (refused) host().Fail(*refused, 1004, "Refused by the host");
        step("connect", [&] { session->Connect(*addIn, false); });
        auto press = [&](const std::string& command) {
            step(command, [&] { session->ClickControl("rxQuillfen" + command); });
        };
        press("StartFlowcharting");
        // The host refuses only the add-in: what the user does, and what
        // the test notes of it, waits for no refusal.
        auto asUser = [&](const std::function<void()>& action) {
            host().Faults().ClearAll();
            action();
            if (refused) host().Fail(*refused, 1004, "Refused by the host");
        };
        // The user draws a group of their own beside the run.
        asUser([&] {
            auto& shapes = Shapes();
            auto a = shapes.AddShape(excel::msoShapeRectangle, 600, 600, 40, 20);
            auto b = shapes.AddShape(9 /* oval */, 660, 600, 40, 20);
            shapes.Range({a->Name(), b->Name()})->Group()->SetName("User group");
            members_ = {a->Name(), b->Name()};
        });
        cells_.clear();
        for (size_t i = 0; i < kEntries.size(); ++i) {
            if (i == 4) press("InsertBranch");
            asUser([&] { cells_.push_back(host().ActiveWorksheet()->ActiveCellRange().Address()); });
            step("enter " + kEntries[i], [&] { host().UserEnterActive(kEntries[i]); });
        }
        press("StopFlowcharting");
        press("SavePicture");
        step("disconnect", [&] { session->Disconnect(); });
        host().Faults().ClearAll();
        session.reset();
        addIn.reset();
        host().Install();  // the stand-in's own user again, for the checks at the end
        return escaped;
    }

    // A file of the user's is whole when it was left as it was, or written
    // out to its last line: every key and comment it had is still there.
    static bool Whole(const std::string& before, const std::string& now) {
        if (now == before) return true;
        if (now.empty() || now.back() != '\n') return false;
        auto pieces = [](const std::string& text) {
            std::set<std::string> keys;
            for (std::string line : standin::FileSystem::SplitLines(text)) {
                if (auto eq = line.find('='); eq != std::string::npos) line.resize(eq);
                if (!line.empty()) keys.insert(line);
            }
            return keys;
        };
        const auto had = pieces(before), has = pieces(now);
        return std::includes(has.begin(), has.end(), had.begin(), had.end());
    }

    // What is wrong after a session; empty when all is well.
    std::vector<std::string> Damage() {
        std::vector<std::string> damage;
        if (!app().ScreenUpdating()) damage.push_back("screen updating left off");
        if (!app().EnableEvents()) damage.push_back("event delivery left off");

        auto& shapes = Shapes();
        std::set<std::string> texts;
        std::function<void(excel::Shape&)> collect = [&](excel::Shape& s) {
            if (s.Type() == excel::msoGroup) {
                for (long i = 1; i <= s.GroupItems().Count(); ++i) collect(*s.GroupItems().Item(i));
                return;
            }
            if (s.Connector()) return;
            std::string text = s.TextFrame().Characters()->Text();
            text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
            std::replace(text.begin(), text.end(), '\n', ' ');
            texts.insert(text);
        };
        for (long i = 1; i <= shapes.Count(); ++i) collect(*shapes.Item(i));
        for (size_t i = 0; i < kEntries.size(); ++i) {
            const bool inCell = host().ActiveWorksheet()->Range(cells_[i]).Text() == kEntries[i];
            if (!inCell && !texts.count(kEntries[i])) damage.push_back("entry lost: " + kEntries[i]);
        }

        std::shared_ptr<excel::Shape> group;
        try {
            group = shapes.Item("User group");
        } catch (const std::exception&) {
        }
        if (!group || group->Type() != excel::msoGroup || group->GroupItems().Count() != 2 ||
            group->GroupItems().Item(1)->Name() != members_[0] || group->GroupItems().Item(2)->Name() != members_[1])
            damage.push_back("the user's group is not whole");

        for (const auto& [name, bytes] : before_)
            if (!Whole(bytes, ReadFile(UserFolder() + "/" + name))) damage.push_back(name + " not whole");
        // The picture's folder holds the picture alone (the add-in's own
        // folders below it are not the user's files).
        for (const auto& entry : fs::directory_iterator(DocumentsFolder())) {
            if (entry.is_directory()) continue;
            if (entry.path() != Picture()) {
                damage.push_back("left in the documents folder: " + entry.path().filename().string());
                continue;
            }
            const std::string png = ReadFile(Picture());
            if (png.size() < 20 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
                png.compare(png.size() - 8, 4, "IEND") != 0)
                damage.push_back("the picture is not whole");
        }
        return damage;
    }

    std::map<std::string, std::string> before_;
    std::vector<std::string> cells_;
    std::vector<std::string> members_;
};

// Every member of the host program and the system that the session calls;
// the members of the add-in's own dialog controls are left out.
const char* const kInjectionPoints[] = {
    "ActiveWindow",
    "Characters.Count", "Characters.Font", "Characters.Text",
    "ConnectorFormat.BeginConnect", "ConnectorFormat.EndConnect",
    "DisplayAlerts",
    "EnableEvents",
    "FileSystem.AppDataFolder", "FileSystem.CopyFile", "FileSystem.CreateDirectories", "FileSystem.CreateTempFile",
    "FileSystem.DeleteFile", "FileSystem.DocumentsFolder", "FileSystem.InstallFolder", "FileSystem.ListFiles",
    "FileSystem.ReadBytes", "FileSystem.ReadLines", "FileSystem.Replace", "FileSystem.TempFolder",
    "FileSystem.WriteLines",
    "Fill.ForeColor", "Fill.Solid", "Fill.Visible",
    "Font.Bold", "Font.Color", "Font.Italic", "Font.Name", "Font.Size",
    "GetSetting",
    "GroupItems.Count", "GroupItems.Item",
    "Hwnd",
    "ImageLibrary.Clone", "ImageLibrary.CopyForSave", "ImageLibrary.Create", "ImageLibrary.CreateFromPicture",
    "ImageLibrary.Free", "ImageLibrary.Height", "ImageLibrary.Load", "ImageLibrary.PrepareForSave",
    "ImageLibrary.Rescale", "ImageLibrary.Save", "ImageLibrary.ToPicture", "ImageLibrary.Width",
    "Interior.Color",
    "Line.EndArrowheadLength", "Line.EndArrowheadStyle", "Line.EndArrowheadWidth", "Line.ForeColor", "Line.Style",
    "Line.Visible", "Line.Weight",
    "Range.Address", "Range.AddressLocal", "Range.Cells", "Range.ClearContents", "Range.Column", "Range.Columns",
    "Range.Columns.Count", "Range.ColumnWidth", "Range.Height", "Range.Left", "Range.Offset", "Range.Row",
    "Range.RowHeight",
    "Range.Rows.Count", "Range.Select", "Range.Text", "Range.Top", "Range.Value", "Range.Width",
    "SaveSetting",
    "ScreenUpdating",
    "Shadow.Visible",
    "Shape.AutoShapeType", "Shape.BottomRightCell", "Shape.ConnectionSiteCount", "Shape.Connector",
    "Shape.ConnectorFormat", "Shape.Copy", "Shape.Fill", "Shape.GroupItems", "Shape.Height", "Shape.Left",
    "Shape.Line", "Shape.Name", "Shape.Name.Get", "Shape.ParentGroup", "Shape.Placement", "Shape.RerouteConnections",
    "Shape.Shadow", "Shape.ShapeStyle", "Shape.TextFrame", "Shape.TextFrame2", "Shape.Top", "Shape.TopLeftCell",
    "Shape.Type", "Shape.Ungroup", "Shape.Width", "Shape.ZOrder",
    "ShapeRange.Group", "ShapeRange.Regroup",
    "Shapes.AddConnector", "Shapes.AddShape", "Shapes.AddTextbox", "Shapes.Count", "Shapes.Item", "Shapes.Range",
    "Shapes._NewEnum", "Shapes._NewEnum.Next",
    "TextFrame.AutoMargins", "TextFrame.AutoSize", "TextFrame.Characters", "TextFrame.HorizontalAlignment",
    "TextFrame.MarginBottom", "TextFrame.MarginLeft", "TextFrame.MarginRight", "TextFrame.MarginTop",
    "TextFrame.Orientation", "TextFrame.ReadingOrder", "TextFrame.VerticalAlignment",
    "TextFrame2.AutoSize", "TextFrame2.WordWrap",
    "Version",
    "Worksheet.Cells", "Worksheet.Columns", "Worksheet.Delete", "Worksheet.Range", "Worksheet.Rows",
    "Worksheets.Add",
};

const std::set<std::string> kHostObjects = {
    "ActiveWindow", "Characters", "ConnectorFormat", "DisplayAlerts", "EnableEvents", "FileSystem", "Fill",
    "Font", "GetSetting", "GroupItems", "Hwnd", "ImageLibrary", "Interior", "Line", "Range", "SaveSetting",
    "ScreenUpdating", "Shadow", "Shape", "ShapeRange", "Shapes", "TextFrame", "TextFrame2", "Version",
    "Worksheet", "Worksheets"};

TEST_F(FaultSweepTest, WithoutRefusalsEveryEntryBecomesASymbolAndEveryPointIsCalled) {
    host().Faults().ResetCalls();
    ASSERT_EQ(Play(std::nullopt), std::vector<std::string>{});
    EXPECT_EQ(Damage(), std::vector<std::string>{});
    for (size_t i = 0; i < kEntries.size(); ++i)
        EXPECT_EQ(host().ActiveWorksheet()->Range(cells_[i]).Text(), "") << kEntries[i];
    EXPECT_TRUE(fs::exists(Picture()));
    std::set<std::string> called;
    for (const auto& [member, calls] : host().Faults().Calls())
        if (calls > 0 && kHostObjects.count(member.substr(0, member.find('.')))) called.insert(member);
    const std::set<std::string> table(std::begin(kInjectionPoints), std::end(kInjectionPoints));
    std::vector<std::string> missing, stale;
    std::set_difference(called.begin(), called.end(), table.begin(), table.end(), std::back_inserter(missing));
    std::set_difference(table.begin(), table.end(), called.begin(), called.end(), std::back_inserter(stale));
    EXPECT_EQ(missing, std::vector<std::string>{}) << "called, but not in the table";
    EXPECT_EQ(stale, std::vector<std::string>{}) << "in the table, but no longer called";
}

class FaultSweep : public FaultSweepTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FaultSweep, ARefusalLeavesTheUserWhole) {
    EXPECT_EQ(Play(std::string(GetParam())), std::vector<std::string>{});
    EXPECT_EQ(Damage(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryPoint, FaultSweep, ::testing::ValuesIn(kInjectionPoints));

}  // namespace
}  // namespace quillfen
