#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/CommandBar.h"
#include "platform/office/CommandBarControl.h"
#include "platform/office/CommandBars.h"

namespace quillfen::standin {

class Application;

// The host's built-in command bars, as far as the add-in looks into them:
// the menu bar and the Standard bar with Open (id 23, disabled while a cell
// is edited) and the Drawing bar with the Snap to Grid (549) and Snap to
// Shape (1402) toggles.
class CommandBars : public office::CommandBars {
public:
    class Control : public office::CommandBarControl {
    public:
        Control(Application& app, long id, std::string caption) : app_(app), id_(id), caption_(std::move(caption)) {}
        long Id() override { return id_; }
        std::string Caption() override { return caption_; }
        bool Enabled() override;
        void SetEnabled(bool enabled) override { enabled_ = enabled; }
        long State() override;
        void SetState(long state) override;
        void Execute() override;

        std::vector<std::shared_ptr<Control>> children;
        long executed = 0;

    private:
        Application& app_;
        long id_;
        std::string caption_;
        bool enabled_ = true;
        long state_ = 0;
    };

    class Bar : public office::CommandBar {
    public:
        explicit Bar(std::string name) : name_(std::move(name)) {}
        std::string Name() override { return name_; }
        bool Visible() override { return visible; }
        std::shared_ptr<office::CommandBarControl> FindControl(long id, bool recursive) override;

        std::vector<std::shared_ptr<Control>> controls;
        bool visible = true;

    private:
        std::string name_;
    };

    explicit CommandBars(Application& app);
    long Count() override { return static_cast<long>(bars_.size()); }
    std::shared_ptr<office::CommandBar> Item(long index) override;
    std::shared_ptr<office::CommandBar> Item(const std::string& name) override;
    std::shared_ptr<office::CommandBarControl> FindControl(long id) override;

    std::shared_ptr<Bar> BarNamed(const std::string& name);

private:
    Application& app_;
    std::vector<std::shared_ptr<Bar>> bars_;
};

}  // namespace quillfen::standin
