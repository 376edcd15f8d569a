#pragma once

// Test support for the shape engine's dialogs: the stand-in host with its
// dialog services, and a look at what a dialog's controls show.

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/standin/ui/DialogHost.h"
#include "platform/standin/ui/Form.h"
#include "platform/standin/ui/PictureBox.h"
#include "platform/standin/ScriptFailure.h"
#include "platform/standin/ui/UiStandins.h"
#include "platform/standin/ui/UserDriver.h"
#include "platform/standin/ui/Widget.h"
#include "platform/ui/Form.h"
#include "support/StandinTest.h"

namespace quillfen::testing {

class ShapesDialogTest : public StandinTest {
protected:
    standin::DialogHost& Dialogs() { return standin::DialogsOf(host()); }

    // Queues what the user does the next time the dialog is shown.
    void Answer(const std::string& dialog, standin::DialogHost::Script script) {
        Dialogs().Queue(dialog, std::move(script));
    }

    static standin::Widget& Control(ui::Form& form, const std::string& name, int index = -1) {
        standin::Widget* w = dynamic_cast<standin::Form&>(form).Find(name, index);
        if (w == nullptr) throw std::runtime_error("no control " + name);
        return *w;
    }
    static standin::PictureBox& Picture(ui::Form& form, const std::string& name, int index = -1) {
        return dynamic_cast<standin::PictureBox&>(Control(form, name, index));
    }

    struct Frame {
        int x1, y1;  // pixels of the outermost outline's first corner
        long outer;  // its colour
        bool operator==(const Frame&) const = default;
    };
    // The frames drawn on a palette since it was last cleared: each is four
    // nested outlines.
    static std::vector<Frame> Frames(const standin::PictureBox& palette) {
        std::vector<Frame> frames;
        const auto& ops = palette.Drawn();
        for (std::size_t i = 0; i + 3 < ops.size(); i += 4) {
            frames.push_back({static_cast<int>(ops[i].x1 / 15), static_cast<int>(ops[i].y1 / 15), ops[i].colour});
        }
        return frames;
    }

    static constexpr long kSelection = 0x00758E99;
    static constexpr long kHover = 0x0072B9D0;
    static constexpr long kErase = 0x00FAFAFA;
    // The outermost outline of the frame of a palette cell.
    static Frame FrameAt(int row, int column, long colour) { return {column * 56 + 3, row * 56 + 3, colour}; }

};

}  // namespace quillfen::testing
