/*
 * Shared test support for frmSettings. frmSettingsAccess reads the dialog's members directly and
 * finds named controls through the form's Find, so the tests can check state without going through
 * the UI. frmSettingsTest makes sure the per-user files exist in SetUp. It edits and reads
 * quillfen.cfg and symbols.ini with the program's own CConfig and CIniFileHandler, so what the
 * tests write is laid out the way the program writes it. Scripts and picker answers are queued per
 * dialog name before ShowModal runs them, so they must be queued before the action that opens each
 * dialog.
 */
#pragma once

// What the tests of the settings dialog share: the per-user files prepared
// from the install files, ways to edit and read them, scripted answers for
// the pickers and a view into the dialog.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/CConfig.h"
#include "foundation/CIniFileHandler.h"
#include "foundation/MSpecialFolders.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/OptionButton.h"
#include "settings/frmSettings.h"
#include "standin/Host.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "support/PickerAnswers.h"
#include "support/StandinTest.h"

namespace quillfen {

class frmSettingsAccess {
public:
    static ui::Grid& Grid(frmSettings& d) { return *d.iGridShapes; }
    static const CConfig& Config(frmSettings& d) { return d.m_Config; }
    static bool Loaded(frmSettings& d) { return d.m_FormLoaded; }
    static ui::ComboBox& List(frmSettings& d) { return *d.cboActiveSymbolList; }
    static ui::PushButton& Action(frmSettings& d, int i) { return *d.cmdAction.at(static_cast<size_t>(i)); }
    static ui::PushButton& Move(frmSettings& d, int i) { return *d.cmdMove.at(static_cast<size_t>(i)); }
    static ui::Label& Sample(frmSettings& d) { return *d.lblCurrentFont; }
    static ui::TextBox& Text(frmSettings& d, int i) { return *d.txtBranchLabel.at(static_cast<size_t>(i)); }
    static ui::OptionButton& Option(frmSettings& d, const std::string& name, int i) {
        // Looks up a control-array member by name and index. The reference dynamic_casts throw
        // std::bad_cast if the form is not the test form or the control is not an option button.
        return dynamic_cast<ui::OptionButton&>(*dynamic_cast<standin::Form&>(d.Form()).Find(name, i));
    }
    static ui::CheckBox& Check(frmSettings& d, const std::string& name) {
        // Index -1 finds a control that is not part of an array.
        return dynamic_cast<ui::CheckBox&>(*dynamic_cast<standin::Form&>(d.Form()).Find(name, -1));
    }
};

namespace testing {

class frmSettingsTest : public StandinTest {
protected:
    void SetUp() override {
        StandinTest::SetUp();
        // Runs after the base SetUp, so the files are prepared inside the test's own user folder.
        PrepareFiles();
    }
    // The per-user files exist before the dialog opens, as after any
    // earlier command.
    void PrepareFiles() {
        // The return value is unused: only the call matters. Loading the configuration is what
        // leaves both files in the user folder for the tests to read and edit.
        MSpecialFolders::GetIniFilePath();
        CConfig config;
        config.LoadConfigData();
    }

    std::string ConfigPath() const { return UserFolder() + "/quillfen.cfg"; }
    std::string SymbolsPath() const { return UserFolder() + "/symbols.ini"; }

    // Loads, changes and stores, so every key the change does not touch keeps its stored value.
    void StoreConfig(const std::function<void(CConfig&)>& change) {
        CConfig config;
        config.LoadConfigData();
        change(config);
        config.StoreConfigData();
    }
    std::string ConfigKey(const std::string& key) { return Read(ConfigPath(), "Settings", key); }

    static std::string Read(const std::string& path, const std::string& section, const std::string& key) {
        CIniFileHandler handler;
        IniData data;
        data.FileName = path;
        handler.LoadIniFile(data);
        // "<missing>" lets a test tell a missing key apart from one stored empty; Key("Shape 62",
        // "order") == "" means the key is present but blank.
        return handler.ReadFrom(data, section, key, "<missing>");
    }
    std::string Key(const std::string& section, const std::string& key) { return Read(SymbolsPath(), section, key); }
    void SetKey(const std::string& section, const std::string& key, const std::string& value) {
        Edit([&](CIniFileHandler& handler, IniData& data) { handler.WriteTo(data, section, key, value); });
    }
    void DeleteKey(std::string section, const std::string& key) {
        Edit([&](CIniFileHandler& handler, IniData& data) { handler.DeleteKey(data, section, key); });
    }
    // Every edit loads the whole of symbols.ini, applies one change and writes the file back, so
    // consecutive SetKey and DeleteKey calls build on one another in call order.
    void Edit(const std::function<void(CIniFileHandler&, IniData&)>& change) {
        CIniFileHandler handler;
        IniData data;
        data.FileName = SymbolsPath();
        handler.LoadIniFile(data);
        change(handler, data);
        handler.WriteIniFile(data);
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // A trailing CR is dropped, so CR LF and LF files give the same lines: "a\r\nb\r\n"
            // gives {"a", "b"}. A final newline adds no empty entry.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // The lines of one section of symbols.ini, its header included.
    std::vector<std::string> SectionLines(const std::string& section) {
        std::vector<std::string> out;
        bool in = false;
        for (const std::string& line : Lines(ReadFile(SymbolsPath()))) {
            // Each header line switches the state, so lines before the first header are never
            // included and the section ends at the next header.
            if (!line.empty() && line[0] == '[') in = line == "[" + section + "]";
            if (in) out.push_back(line);
        }
        return out;
    }

    static std::vector<long> SymbolIds(frmSettings& dlg) {
        ui::Grid& grid = frmSettingsAccess::Grid(dlg);
        std::vector<long> ids;
        // Grid rows are 1-based. The symbol_id icon is zero-based, so an icon of 62 gives symbol
        // 63.
        for (long r = 1; r <= grid.RowCount(); ++r) ids.push_back(grid.CellIcon(r, "symbol_id") + 1);
        return ids;
    }
    static std::vector<std::string> Texts(frmSettings& dlg, const char* key) {
        ui::Grid& grid = frmSettingsAccess::Grid(dlg);
        std::vector<std::string> texts;
        for (long r = 1; r <= grid.RowCount(); ++r) texts.push_back(grid.CellText(r, key));
        return texts;
    }
    // Gives the 1-based row of the first matching display name. When no row matches it records a
    // non-fatal failure and returns 0.
    static long RowOf(frmSettings& dlg, const std::string& name) {
        const std::vector<std::string> names = Texts(dlg, "display_name");
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<long>(i) + 1;
        ADD_FAILURE() << "no row named " << name;
        return 0;
    }

    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        // Answers queued for the same dialog are used in order: a test that queues Cancel and then
        // OK for frmAdvancedSettings gets Cancel on the first opening.
        standin::DialogsOf(host()).Queue(dialog, std::move(script));
    }
    void Show(frmSettings& dlg, standin::DialogHost::Script script) {
        // The script has to be queued before ShowModal, which runs it while the dialog is open.
        Answer("frmSettings", std::move(script));
        dlg.ShowModal();
    }
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
};

}  // namespace testing
}  // namespace quillfen
