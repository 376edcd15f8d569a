#pragma once

// The add-in connected to a stand-in host before version 12, driven through
// its command bar as the user clicks it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "host/CControlEvents.h"
#include "host/CEventHandler.h"
#include "host/dsrConnect.h"
#include "standin/Application.h"
#include "standin/CommandBars.h"
#include "standin/Host.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen::testing {

class CommandBarTest : public StandinTest {
protected:
    using Click = standin::HostSession::Click;
    using Control = standin::CommandBars::Control;

    std::string InitialVersion() const override { return "11.0"; }
    void SetUp() override {
        StandinTest::SetUp();
        // Resets the global before each test, so a test's later check that disconnecting leaves it
        // null starts from a known state.
        MGlobalVariables::ExcelApp = nullptr;
    }
    void TearDown() override {
        // The session goes first, since it was connected with a reference to the add-in that addIn
        // still owns.
        session.reset();
        addIn.reset();
        StandinTest::TearDown();
    }

    // Each call replaces both objects, so a Connect after a Disconnect works with a fresh add-in;
    // late is true only in the test that connects after start-up.
    void Connect(bool late = false) {
        session = std::make_unique<standin::HostSession>(host());
        addIn = std::make_unique<dsrConnect>();
        session->Connect(*addIn, late);
    }
    void Disconnect() { session->Disconnect(); }
    standin::CommandBars& Bars() { return dynamic_cast<standin::CommandBars&>(app().CommandBars()); }
    // Null once the bar has been deleted, which tests use to confirm that disconnecting removed
    // it.
    std::shared_ptr<standin::CommandBars::Bar> Bar() { return Bars().BarNamed("Quillfen"); }
    // The add-in's control for the command word (its Parameter lower-cased).
    std::shared_ptr<Control> Command(const std::string& word) { return Bars().FindCommand("Quillfen", word); }
    Click Press(const std::string& word) { return Bars().UserClick(Command(word)); }
    bool Enabled(const std::string& word) { return Command(word)->Enabled(); }
    // The top-level control with the Parameter (exact).
    std::shared_ptr<Control> TopLevel(const std::string& parameter) {
        for (const auto& c : Bar()->List().items)
            if (c->Parameter() == parameter) return c;
        // Null when no top-level control matches, for example when the Insert popup was refused.
        return nullptr;
    }
    // False, rather than a null dereference, when the click sink was never created, as after a
    // failed bar build.
    bool Running() { return addIn->ControlEvents() && addIn->ControlEvents()->EventHandler()->FlowchartingInProgress(); }
    // Queues the steps under the dialog's name, to be used when a later click opens that dialog.
    void Answer(const std::string& dialog, std::vector<std::string> steps) {
        standin::DialogsOf(host()).QueueSteps(dialog, std::move(steps));
    }

    std::unique_ptr<standin::HostSession> session;
    std::unique_ptr<dsrConnect> addIn;
};

}  // namespace quillfen::testing
