/*
 * Tests HostSession against RecordingAddIn, an add-in that is also its own ribbon provider. It
 * logs each call from the host into calls, in order, and answers the state callbacks from public
 * fields that tests change midway. Each test connects a session to the fixture's host, then checks
 * the order of calls, the ribbon built from the description, which clicks are refused, and what
 * the journal and settings file hold. RestartHost sets the host's version for cases that need
 * another. HostSessionSettingsTest keeps settings in a file, so a test can see when writes reach
 * disk.
 */
#include "standin/session/HostSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/excel/Application.h"
#include "platform/office/AddInConnection.h"
#include "platform/office/RibbonControl.h"
#include "platform/office/RibbonExtensibility.h"
#include "platform/office/RibbonUI.h"
#include "platform/os/Picture.h"
#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Host.h"
#include "standin/SettingsStore.h"
#include "standin/session/Ribbon.h"
#include "support/StandinTest.h"

namespace quillfen {
namespace {

using standin::HostSession;

// The buttons cover each click outcome: btnGo is enabled by callback, btnShow gets its visibility
// and label by callback, and btnPlain is disabled by attribute. btnGo and btnShow share one image
// name.
const char* kTwoButtons = R"(<customUI xmlns="http://schemas.microsoft.com/office/2006/01/customui"
    onLoad="Load" loadImage="Image">
  <ribbon><tabs><tab id="tab" label="T"><group id="grp" label="G">
    <button id="btnGo" label="Go" image="go.png" onAction="Act" getEnabled="Enabled"/>
    <button id="btnShow" image="go.png" onAction="Act" getVisible="Visible" getLabel="Label"/>
    <button id="btnPlain" label="Plain" onAction="Act" enabled="false"/>
  </group></tab></tabs></ribbon>
</customUI>)";

// An add-in that records what the host calls, in order, and answers the
// state callbacks from its fields.
class RecordingAddIn : public office::AddInConnection, public office::RibbonExtensibility {
public:
    // The map keys match the description's attribute values. Tests erase entries to leave those
    // attributes unbound.
    explicit RecordingAddIn(std::string xml) : xml_(std::move(xml)) {
        // Keeps the RibbonUI handed over on load, so tests can invalidate controls as the add-in
        // would.
        callbacks_.onLoad["Load"] = [this](office::RibbonUI& r) {
            calls.push_back("onLoad");
            ribbon = &r;
        };
        callbacks_.loadImage["Image"] = [this](const std::string& id) {
            calls.push_back("image " + id);
            // Any non-null picture will do for the Image checks.
            return os::Picture::Bitmap(1, 1, {0});
        };
        callbacks_.onAction["Act"] = [this](const office::RibbonControl& c) { calls.push_back("click " + c.Id()); };
        callbacks_.getBoolean["Enabled"] = [this](const office::RibbonControl& c) {
            calls.push_back("enabled " + c.Id());
            return enabled;
        };
        callbacks_.getBoolean["Visible"] = [this](const office::RibbonControl&) { return visible; };
        callbacks_.getText["Label"] = [this](const office::RibbonControl&) { return label; };
    }
    // Logs "connect 16.0 late" for a late connection, so expected lists show the connect mode.
    void OnConnection(excel::Application& app, office::ext_ConnectMode mode) override {
        calls.push_back("connect " + app.Version() + (mode == office::ext_cm_AfterStartup ? " late" : ""));
    }
    void OnStartupComplete() override { calls.push_back("startup"); }
    void OnDisconnection(office::ext_DisconnectMode) override { calls.push_back("disconnect"); }
    // Returning itself makes Connect ask this object for the description whenever the version is
    // 12 or later.
    office::RibbonExtensibility* Ribbon() override { return this; }
    std::string GetCustomUI(const std::string&) override {
        calls.push_back("customUI");
        return xml_;
    }
    const Callbacks& RibbonCallbacks() override { return callbacks_; }

    std::vector<std::string> calls;
    office::RibbonUI* ribbon = nullptr;
    bool enabled = true;
    bool visible = true;
    std::string label = "Shown";
    // Public, so tests can replace or erase callbacks before Connect.
    Callbacks callbacks_;

private:
    std::string xml_;
};

class HostSessionTest : public testing::StandinTest {};

TEST_F(HostSessionTest, ConnectsLoadsTheRibbonThenReportsStartup) {
    RecordingAddIn addIn(kTwoButtons);
    HostSession session(host());
    session.Connect(addIn);
    // Connect's order: the connection, the description, onLoad, then start-up complete. The
    // fixture's host reports version 16.0.
    EXPECT_EQ(addIn.calls, (std::vector<std::string>{"connect 16.0", "customUI", "onLoad", "startup"}));
    ASSERT_NE(session.Ribbon(), nullptr);
    // The RibbonUI the add-in received on load is the session's own Ribbon.
    EXPECT_EQ(addIn.ribbon, session.Ribbon());
    EXPECT_TRUE(session.RibbonErrors().empty());
    session.Disconnect();
    EXPECT_EQ(addIn.calls.back(), "disconnect");
    EXPECT_EQ(session.Ribbon(), nullptr);
    // With no ribbon after Disconnect, every id is NoSuchControl.
    EXPECT_EQ(session.ClickControl("btnGo"), HostSession::Click::NoSuchControl);
}

TEST_F(HostSessionTest, ConnectedLateHearsNoStartupComplete) {
    RecordingAddIn addIn(kTwoButtons);
    HostSession session(host());
    session.Connect(addIn, true);
    // A late connection ends at onLoad, with no "startup".
    EXPECT_EQ(addIn.calls, (std::vector<std::string>{"connect 16.0 late", "customUI", "onLoad"}));
}

TEST_F(HostSessionTest, StatesAreAskedOnceAndAgainOnlyAfterAnInvalidation) {
    RecordingAddIn addIn(kTwoButtons);
    HostSession session(host());
    session.Connect(addIn);
    standin::Ribbon& ribbon = *session.Ribbon();
    EXPECT_TRUE(ribbon.Enabled("btnGo"));
    addIn.enabled = false;
    // The host keeps showing what it was told.
    EXPECT_TRUE(ribbon.Enabled("btnGo"));
    // The answer is cached. Calls counts invocations of the named callback, here still 1.
    EXPECT_EQ(ribbon.Calls("Enabled"), 1);
    // The click is judged on the cached state, so it succeeds even though the add-in now says
    // false.
    EXPECT_EQ(session.ClickControl("btnGo"), HostSession::Click::Done);
    addIn.ribbon->InvalidateControl("btnGo");
    EXPECT_FALSE(ribbon.Enabled("btnGo"));
    // After an invalidation, the next query asks the add-in again, which makes the count 2.
    EXPECT_EQ(ribbon.Calls("Enabled"), 2);
    EXPECT_EQ(session.ClickControl("btnGo"), HostSession::Click::Disabled);
    EXPECT_EQ(ribbon.Invalidations(), std::vector<std::string>{"btnGo"});
}

TEST_F(HostSessionTest, LabelsVisibilityImagesAndAttributes) {
    RecordingAddIn addIn(kTwoButtons);
    HostSession session(host());
    session.Connect(addIn);
    standin::Ribbon& ribbon = *session.Ribbon();
    EXPECT_EQ(ribbon.Label("btnShow"), "Shown");
    EXPECT_EQ(ribbon.Label("btnGo"), "Go");
    EXPECT_FALSE(ribbon.Enabled("btnPlain"));
    // A plain enabled="false" attribute, with no callback, refuses the click.
    EXPECT_EQ(session.ClickControl("btnPlain"), HostSession::Click::Disabled);
    EXPECT_NE(ribbon.Image("btnGo"), nullptr);
    EXPECT_NE(ribbon.Image("btnShow"), nullptr);
    // One request per image name.
    EXPECT_EQ(ribbon.Calls("Image"), 1);

    addIn.visible = false;
    // Invalidating the whole ribbon makes btnShow's visibility be asked again, and it is now
    // false.
    addIn.ribbon->Invalidate();
    EXPECT_EQ(session.ClickControl("btnShow"), HostSession::Click::Hidden);
    // A group has no onAction, so it counts as no clickable control, just as an unknown id does.
    EXPECT_EQ(session.ClickControl("grp"), HostSession::Click::NoSuchControl);
    EXPECT_EQ(session.ClickControl("nothing"), HostSession::Click::NoSuchControl);
}

TEST_F(HostSessionTest, UnboundCallbacksAreTheHostsBindingErrors) {
    RecordingAddIn addIn(kTwoButtons);
    // This leaves four unbound references: the three onAction="Act" and btnGo's
    // getEnabled="Enabled".
    addIn.callbacks_.getBoolean.erase("Enabled");
    addIn.callbacks_.onAction.erase("Act");
    HostSession session(host());
    session.Connect(addIn);
    ASSERT_NE(session.Ribbon(), nullptr);
    EXPECT_EQ(session.Ribbon()->BindingErrors().size(), 4u);
    // Without its callback the control shows its attributes; a click does nothing.
    EXPECT_TRUE(session.Ribbon()->Enabled("btnGo"));
    // The click is Done because the onAction attribute is not empty, yet no handler runs.
    EXPECT_EQ(session.ClickControl("btnGo"), HostSession::Click::Done);
    EXPECT_EQ(std::count(addIn.calls.begin(), addIn.calls.end(), "click btnGo"), 0);
    // Connect writes each ribbon error to the journal under the kind "ribbon".
    EXPECT_FALSE(host().Journal().OfKind("ribbon").empty());
}

// The host reads the description by namespace: a root written with a
// prefix bound to the custom-UI namespace is the same description.
TEST_F(HostSessionTest, APrefixedDescriptionIsTheSameDescription) {
    RecordingAddIn addIn(R"(<mso:customUI xmlns:mso="http://schemas.microsoft.com/office/2006/01/customui"
    onLoad="Load"><mso:ribbon><mso:tabs><mso:tab id="tab" label="T"><mso:group id="grp" label="G">
    <mso:button id="btnGo" label="Go" onAction="Act" getEnabled="Enabled"/>
  </mso:group></mso:tab></mso:tabs></mso:ribbon></mso:customUI>)");
    HostSession session(host());
    session.Connect(addIn);
    ASSERT_NE(session.Ribbon(), nullptr) << session.RibbonErrors().front();
    EXPECT_TRUE(session.RibbonErrors().empty());
    EXPECT_EQ(addIn.ribbon, session.Ribbon());
    // The element name is recorded without its prefix.
    EXPECT_EQ(session.Ribbon()->Find("btnGo")->element, "button");
    EXPECT_EQ(session.ClickControl("btnGo"), HostSession::Click::Done);
    EXPECT_EQ(addIn.calls.back(), "click btnGo");
}

TEST_F(HostSessionTest, DescriptionsTheHostRefusesGiveNoTab) {
    struct Case {
        const char* what;
        std::string xml;
        std::string version;
    };
    // Every case must give no tab and at least one error. The last case is refused by Connect
    // itself, before any parsing.
    const Case cases[] = {
        {"not XML", "<customUI", "16.0"},
        {"wrong root", R"(<ribbon xmlns="http://schemas.microsoft.com/office/2006/01/customui"/>)", "16.0"},
        {"unknown namespace", R"(<customUI xmlns="urn:other"/>)", "16.0"},
        {"prefix of another namespace",
         R"(<mso:customUI xmlns="http://schemas.microsoft.com/office/2006/01/customui" xmlns:mso="urn:other"/>)",
         "16.0"},
        {"unbound prefix", R"(<mso:customUI/>)", "16.0"},
        {"2009 namespace before 14",
         R"(<customUI xmlns="http://schemas.microsoft.com/office/2009/07/customui"/>)", "12.0"},
        {"duplicate ids",
         R"(<customUI xmlns="http://schemas.microsoft.com/office/2006/01/customui"><ribbon><tabs>
            <tab id="a"/><tab id="a"/></tabs></ribbon></customUI>)",
         "16.0"},
        {"empty description", "", "16.0"},
    };
    for (const Case& c : cases) {
        RestartHost(c.version);
        RecordingAddIn addIn(c.xml);
        HostSession session(host());
        session.Connect(addIn);
        EXPECT_EQ(session.Ribbon(), nullptr) << c.what;
        EXPECT_FALSE(session.RibbonErrors().empty()) << c.what;
        // A refused description does not stop Connect, and start-up complete still follows.
        EXPECT_EQ(addIn.calls.back(), "startup") << c.what;
    }
}

TEST_F(HostSessionTest, BeforeVersion12NoRibbonIsAskedFor) {
    RestartHost("11.0");
    RecordingAddIn addIn(kTwoButtons);
    HostSession session(host());
    session.Connect(addIn);
    // Below version 12, neither the description nor onLoad is requested.
    EXPECT_EQ(addIn.calls, (std::vector<std::string>{"connect 11.0", "startup"}));
    EXPECT_EQ(session.Ribbon(), nullptr);
}

TEST_F(HostSessionTest, ClosingTheHostDisconnects) {
    RecordingAddIn addIn(kTwoButtons);
    {
        HostSession session(host());
        session.Connect(addIn);
    }
    EXPECT_EQ(addIn.calls.back(), "disconnect");
}

// The settings store kept on disk, as a user's registry is.
class HostSessionSettingsTest : public HostSessionTest {
protected:
    // Pointing the store at a file under the user folder puts settings on disk.
    std::string SettingsFile() const override { return UserFolder() + "/registry.ini"; }
    std::string Stored() const { return std::filesystem::exists(SettingsFile()) ? ReadFile(SettingsFile()) : "<none>"; }
};

// What the add-in saves during a call is written when the call is over,
// however it ended, all of it at once; nothing is written during the call.
TEST_F(HostSessionSettingsTest, SettingsSavedDuringACallAreWrittenWhenItIsOver) {
    RecordingAddIn addIn(kTwoButtons);
    std::vector<std::string> seen;
    auto& settings = host().Settings();
    // Each click saves two values and snapshots the file during the call. A click on btnShow then
    // throws, to test writing after a failed call.
    addIn.callbacks_.onAction["Act"] = [&](const office::RibbonControl& c) {
        settings.Save("Quillfen", "Settings", "Left", c.Id());
        settings.Save("Quillfen", "Settings", "Top", "20");
        seen.push_back(Stored());
        if (c.Id() == "btnShow") throw VbError(vberr::kApplicationDefined, "failed");
    };
    HostSession session(host());
    session.Connect(addIn);
    EXPECT_EQ(session.ClickControl("btnGo"), HostSession::Click::Done);
    EXPECT_EQ(Stored(), "[Quillfen\\Settings]\r\nLeft=btnGo\r\nTop=20\r\n");
    // The error passes out of ClickControl. The flush still writes during unwinding, so the file
    // holds btnShow's values.
    EXPECT_THROW(session.ClickControl("btnShow"), VbError);
    EXPECT_EQ(Stored(), "[Quillfen\\Settings]\r\nLeft=btnShow\r\nTop=20\r\n");
    // The first snapshot finds no file, since Connect's flush had nothing saved to write. The
    // second snapshot holds only the first click's values, because the second click's saves are
    // written after its call ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"<none>", "[Quillfen\\Settings]\r\nLeft=btnGo\r\nTop=20\r\n"}));
}

}  // namespace
}  // namespace quillfen
