#pragma once

// The add-in connected to a fresh stand-in host, driven as the host drives
// it: ribbon clicks, the user's typing and scripted dialog answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/MGlobalVariables.h"
#include "host/dsrConnect.h"
#include "standin/Host.h"
#include "standin/session/HostSession.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/UiStandins.h"
#include "support/StandinTest.h"

namespace quillfen::testing {

class RibbonTest : public StandinTest {
protected:
    using Click = standin::HostSession::Click;

    void SetUp() override {
        StandinTest::SetUp();
        MGlobalVariables::ExcelApp = nullptr;
        session = std::make_unique<standin::HostSession>(host());
        addIn = std::make_unique<dsrConnect>();
        session->Connect(*addIn, false);
    }
    void TearDown() override {
        session.reset();
        addIn.reset();
        StandinTest::TearDown();
    }

    Click Press(const std::string& command) { return session->ClickControl("rxQuillfen" + command); }
    void Answer(const std::string& dialog, std::vector<std::string> steps) {
        standin::DialogsOf(host()).QueueSteps(dialog, std::move(steps));
    }
    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        standin::DialogsOf(host()).Queue(dialog, std::move(script));
    }
    // A run from a Start terminator through the entries to an End terminator.
    void DrawFlowchart(const std::vector<std::string>& entries = {"Receive order", "Check credit", "Ship order"}) {
        Answer("frmStart", {"click cmdOK"});
        ASSERT_EQ(Press("StartFlowcharting"), Click::Done);
        for (const auto& entry : entries) host().UserEnterActive(entry);
        Answer("frmTerminator", {"click cmdOK"});
        ASSERT_EQ(Press("StopFlowcharting"), Click::Done);
    }

    std::unique_ptr<standin::HostSession> session;
    std::unique_ptr<dsrConnect> addIn;
};

}  // namespace quillfen::testing
