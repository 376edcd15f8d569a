#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/RibbonExtensibility.h"
#include "platform/office/RibbonUI.h"

namespace quillfen::os {
class Picture;
}

namespace quillfen::standin {

// The host's ribbon tab of one add-in, built from the add-in's description.
// Callbacks are bound by the names the description gives. The host asks a
// control's states when it first shows the control and again only after
// the add-in invalidated it; until then it shows what it was last told.
class Ribbon : public office::RibbonUI {
public:
    struct Control {
        std::string id;
        std::string element;  // "button", "group", "tab", ...
        std::string tag;
        std::string label;    // the label attribute
        std::string image;    // the image attribute (a name for loadImage)
        std::string onAction;
        std::string getEnabled;
        std::string getVisible;
        std::string getLabel;
        bool enabledAttribute = true;
        bool visibleAttribute = true;
    };

    // The namespaces the host understands: the first from version 12, the
    // second too from version 14.
    static constexpr const char* kNamespace2006 = "http://schemas.microsoft.com/office/2006/01/customui";
    static constexpr const char* kNamespace2009 = "http://schemas.microsoft.com/office/2009/07/customui";

    // Builds the tab, or nothing when the host would refuse the description
    // (then `errors` says why). Callback names the add-in does not carry are
    // binding errors: the tab is built and those callbacks do nothing.
    static std::unique_ptr<Ribbon> Load(const std::string& xml, int hostMajorVersion,
                                        office::RibbonExtensibility& addIn, std::vector<std::string>& errors);

    void InvalidateControl(const std::string& ControlID) override;
    void Invalidate() override;

    const std::string& OnLoadCallback() const { return onLoad_; }
    const std::string& LoadImageCallback() const { return loadImage_; }
    // Calls the load callback with this ribbon, as the host does once.
    void RaiseOnLoad();

    // The controls in the description's order.
    const std::vector<Control>& Controls() const { return controls_; }
    const Control* Find(const std::string& id) const;
    // What the host shows now, asking the callbacks where it has to.
    bool Enabled(const std::string& id);
    bool Visible(const std::string& id);
    std::string Label(const std::string& id);
    std::shared_ptr<os::Picture> Image(const std::string& id);
    // Calls the control's action callback (the host's side of a click).
    void Press(const std::string& id);

    // Every InvalidateControl call, in order, and the callbacks the host
    // could not bind.
    const std::vector<std::string>& Invalidations() const { return invalidations_; }
    const std::vector<std::string>& BindingErrors() const { return bindingErrors_; }
    // How often each callback was called (by callback name).
    long Calls(const std::string& callback) const;

private:
    struct Shown {
        bool known = false;
        bool enabled = true;
        bool visible = true;
        std::string label;
    };
    Ribbon(office::RibbonExtensibility& addIn) : addIn_(addIn) {}
    Control& Get(const std::string& id);
    void Refresh(const Control& control);
    void Count(const std::string& callback) { ++calls_[callback]; }

    office::RibbonExtensibility& addIn_;
    std::string onLoad_;
    std::string loadImage_;
    std::vector<Control> controls_;
    std::map<std::string, Shown> shown_;
    std::map<std::string, std::shared_ptr<os::Picture>> images_;
    std::vector<std::string> invalidations_;
    std::vector<std::string> bindingErrors_;
    std::map<std::string, long> calls_;
};

}  // namespace quillfen::standin
