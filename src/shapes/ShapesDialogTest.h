#pragma once

// Test support for the shape engine's dialogs: the stand-in host with its
// dialog services, and a look at what a dialog's controls show.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/os/Picture.h"
#include "platform/ui/Form.h"
#include "platform/ui/Line.h"
#include "standin/ScriptFailure.h"
#include "standin/ui/DialogHost.h"
#include "standin/ui/Form.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/UiStandins.h"
#include "standin/ui/UserDriver.h"
#include "standin/ui/Widget.h"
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

    // Shows a picker as its callers do, after its set-up.
    void ShowWith(ui::Form& form, standin::DialogHost::Script script) {
        Answer(form.Name(), std::move(script));
        platform::Current().dialogs->ShowModal(form);
    }
    // The file the preview picture `picSelected` was loaded from.
    static std::string PreviewSource(ui::Form& form) {
        auto picture = Picture(form, "picSelected").Picture();
        return picture ? picture->Source() : "";
    }
    static bool EndsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }

    // Where the four shadow lines must stand, in the window's pixels.
    struct ShadowLine {
        const char* name;
        double x1, y1, x2, y2;
        long colour;
    };
    static void ExpectShadow(ui::Form& form, const std::vector<ShadowLine>& lines) {
        for (const ShadowLine& e : lines) {
            auto& l = dynamic_cast<ui::Line&>(Control(form, e.name).AsControl());
            EXPECT_TRUE(l.Visible()) << e.name;
            EXPECT_DOUBLE_EQ(l.X1(), e.x1) << e.name;
            EXPECT_DOUBLE_EQ(l.Y1(), e.y1) << e.name;
            EXPECT_DOUBLE_EQ(l.X2(), e.x2) << e.name;
            EXPECT_DOUBLE_EQ(l.Y2(), e.y2) << e.name;
            EXPECT_EQ(l.BorderColor(), e.colour) << e.name;
        }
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
