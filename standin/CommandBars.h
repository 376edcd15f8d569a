#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/excel/EventSource.h"
#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBarControls.h"
#include "platform/office/CommandBars.h"
#include "standin/session/HostSession.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::standin {

class Application;

// The host's command bars: its own bars (the menu bar, the Standard bar
// with Open, id 23, disabled while a cell is edited, the Drawing bar with
// the Snap to Grid (549) and Snap to Shape (1402) toggles, and the hidden
// Flowchart, Connectors and Callouts shape bars), the bars an add-in adds,
// and the catalogue of built-in controls an add-in may place on its own
// bars by id.
//
// Decisions the add-in relies on:
// - A new bar is hidden until made visible, docked where it was added.
// - Position takes 0 to 4 (a popup position only for popup bars); Width and
//   Height can be set on a floating bar only; a docking row below 1 raises,
//   one beyond the last row in use at that edge puts the bar in a new last
//   row (the host never leaves empty rows between bars).
// - The host's own bars refuse Delete.
// - The Undo button (128) is a split drop-down whose list is the
//   application's undo list, the latest change first.
// - A click on a built-in control runs the host's own command; a click on a
//   custom control raises the Click of every button event source bound to a
//   custom control of the same tag, never anything of the add-in otherwise.
// - Picture and Mask do not exist before version 10 (raise 438); PasteFace
//   reads the clipboard's "Toolbar Button Face" and "Toolbar Button Mask"
//   and raises when either is missing.
// Faults: "CommandBars.Add", "CommandBarControls.Add <parameter or id>",
// "CommandBarControl.Caption", "CommandBarControl.Parameter" (the add-in's
// read), "CommandBar.Position".
class CommandBars : public office::CommandBars {
public:
    class Control;
    class Bar;

    class ControlList : public office::CommandBarControls, public std::enable_shared_from_this<ControlList> {
    public:
        ControlList(CommandBars& bars, std::weak_ptr<Bar> bar, std::weak_ptr<Control> owner)
            : bars_(bars), bar_(std::move(bar)), owner_(std::move(owner)) {}
        long Count() override { return static_cast<long>(items.size()); }
        std::shared_ptr<office::CommandBarControl> Item(long index) override;
        std::shared_ptr<office::CommandBarControl> Add(long type, long id, const std::string& parameter,
                                                       bool temporary) override;

        std::vector<std::shared_ptr<Control>> items;
        // The bar the list is on, and the pop-up it belongs to (empty for a
        // bar's top level).
        std::shared_ptr<Bar> OwningBar() const { return bar_.lock(); }
        std::shared_ptr<Control> Owner() const { return owner_.lock(); }
        // Appends a control made elsewhere (building the host's own bars).
        void Append(const std::shared_ptr<Control>& control);

    private:
        CommandBars& bars_;
        std::weak_ptr<Bar> bar_;
        std::weak_ptr<Control> owner_;
    };

    class Control : public office::CommandBarControl, public std::enable_shared_from_this<Control> {
    public:
        Control(CommandBars& bars, long type, long id, std::string caption);
        long Id() override { return id_; }
        long Type() override { return type_; }
        bool BuiltIn() override { return id_ != office::kCustomControlId; }
        std::string Caption() override { return caption_; }
        void SetCaption(const std::string& caption) override;
        std::string TooltipText() override { return tooltip_; }
        void SetTooltipText(const std::string& text) override { tooltip_ = text; }
        std::string Tag() override { return tag_; }
        void SetTag(const std::string& tag) override { tag_ = tag; }
        std::string Parameter() override;
        void SetParameter(const std::string& parameter) override { parameter_ = parameter; }
        bool BeginGroup() override { return beginGroup_; }
        void SetBeginGroup(bool begin) override { beginGroup_ = begin; }
        bool Enabled() override;
        void SetEnabled(bool enabled) override { enabled_ = enabled; }
        bool Visible() override { return visible_; }
        void SetVisible(bool visible) override { visible_ = visible; }
        void Delete() override;
        office::CommandBarControls& Controls() override;
        long ListCount() override;
        std::string List(long index) override;
        long Style() override;
        void SetStyle(long style) override;
        long FaceId() override;
        void SetFaceId(long faceId) override;
        void PasteFace() override;
        void SetPicture(std::shared_ptr<const os::Picture> picture) override;
        void SetMask(std::shared_ptr<const os::Picture> mask) override;
        long State() override;
        void SetState(long state) override;
        void Execute() override;
        excel::EventConnection ConnectClick(ClickHandler handler) override;

        // What the user sees of a button: its face (pasted or set) and mask.
        std::shared_ptr<const os::Picture> Face() const { return face_; }
        std::shared_ptr<const os::Picture> FaceMask() const { return mask_; }
        bool Temporary() const { return temporary_; }
        void SetTemporary(bool temporary) { temporary_ = temporary; }
        // The pop-up's controls, for the host's and the tests' walks.
        ControlList& Children();
        // How often the host ran the built-in command.
        long executed = 0;

    private:
        friend class CommandBars;
        friend class ControlList;
        void RequireButton(const char* member) const;
        const std::vector<std::string>& Items() const;
        CommandBars& bars_;
        long type_;
        long id_;
        std::string caption_;
        std::string tooltip_;
        std::string tag_;
        std::string parameter_;
        bool beginGroup_ = false;
        bool enabled_ = true;
        bool visible_ = true;
        bool temporary_ = false;
        long style_ = office::msoButtonAutomatic;
        long faceId_ = 0;
        long state_ = 0;
        std::shared_ptr<const os::Picture> face_;
        std::shared_ptr<const os::Picture> mask_;
        std::shared_ptr<ControlList> children_;
        std::weak_ptr<ControlList> parentList_;
        excel::EventSource<office::CommandBarControl&, bool&> click_;
    };

    class Bar : public office::CommandBar, public std::enable_shared_from_this<Bar> {
    public:
        Bar(CommandBars& bars, std::string name, bool builtIn);
        std::string Name() override { return name_; }
        bool Visible() override { return visible; }
        void SetVisible(bool v) override { visible = v; }
        long Position() override { return position_; }
        void SetPosition(long position) override;
        long Left() override { return left_; }
        void SetLeft(long left) override { left_ = left; }
        long Top() override { return top_; }
        void SetTop(long top) override { top_ = top; }
        long Width() override { return width_; }
        void SetWidth(long width) override;
        long Height() override { return height_; }
        void SetHeight(long height) override;
        long RowIndex() override { return rowIndex_; }
        void SetRowIndex(long row) override;
        office::CommandBarControls& Controls() override { return List(); }
        void Delete() override;
        std::shared_ptr<office::CommandBarControl> FindControl(long id, bool recursive) override;
        std::shared_ptr<office::CommandBarControl> FindControlByTag(const std::string& tag) override;

        bool BuiltIn() const { return builtIn_; }
        ControlList& List();
        bool visible = true;

    private:
        CommandBars& bars_;
        std::string name_;
        bool builtIn_;
        long position_ = office::msoBarTop;
        long left_ = 0;
        long top_ = 0;
        long width_ = 300;
        long height_ = 26;
        long rowIndex_ = 1;
        std::shared_ptr<ControlList> controls_;  // made on first use, once the bar is shared
    };

    explicit CommandBars(Application& app);
    long Count() override { return static_cast<long>(bars_.size()); }
    std::shared_ptr<office::CommandBar> Item(long index) override;
    std::shared_ptr<office::CommandBar> Item(const std::string& name) override;
    std::shared_ptr<office::CommandBarControl> FindControl(long id) override;
    std::shared_ptr<office::CommandBar> Add(const std::string& name, long position, bool menuBar,
                                            bool temporary) override;

    // The first bar of the name (any letter case); null when none.
    std::shared_ptr<Bar> BarNamed(const std::string& name);
    const std::vector<std::shared_ptr<Bar>>& Bars() const { return bars_; }
    // Makes the host lack a built-in control (an older version, a locked-down
    // installation): adding it raises.
    void Withdraw(long id);
    // The custom control of the bar whose Parameter, lower-cased, is the
    // word, searching the pop-ups too; null when none.
    std::shared_ptr<Control> FindCommand(const std::string& barName, const std::string& word);
    // The user clicks the control: only a control that is shown and enabled,
    // on a shown bar, inside enabled pop-ups, can be clicked.
    HostSession::Click UserClick(const std::shared_ptr<Control>& control);

    Application& App() { return app_; }

private:
    friend class ControlList;
    friend class Control;
    friend class Bar;
    std::shared_ptr<Control> MakeBuiltIn(long id);
    void Remove(const Bar& bar);

    Application& app_;
    std::vector<std::shared_ptr<Bar>> bars_;
    std::vector<long> withdrawn_;
};

}  // namespace quillfen::standin
