/*
 * Turns an add-in's ribbon XML into a flat list of controls, matches their callback names against
 * the add-in's callback tables, and answers the host's questions about each control. Load checks
 * the host version, well-formedness, the root element with its namespace and the uniqueness of ids
 * before it returns a Ribbon; callback names the add-in lacks become binding errors but do not
 * stop loading. Enabled, Visible and Label go through Refresh, which keeps each control's answers
 * in shown_ until InvalidateControl or Invalidate drops them. Pictures are kept per image name in
 * images_, which invalidation does not clear, and every callback actually called is counted by
 * name in calls_.
 */
#include "standin/session/Ribbon.h"

#include <pugixml.hpp>

#include <set>

#include "platform/office/RibbonControl.h"
#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

// Holds a reference to a Control, so it is only built as a local inside Refresh and Press, while
// controls_ no longer grows.
class ControlRef : public office::RibbonControl {
public:
    explicit ControlRef(const Ribbon::Control& c) : c_(c) {}
    std::string Id() const override { return c_.id; }
    std::string Tag() const override { return c_.tag; }

private:
    const Ribbon::Control& c_;
};

// An absent attribute gives the fallback; a present one is true only for exactly "true" or "1", so
// "TRUE", "false" or an empty value give false.
bool BoolAttribute(const pugi::xml_node& node, const char* name, bool fallback) {
    auto a = node.attribute(name);
    if (!a) return fallback;
    std::string v = a.value();
    return v == "true" || v == "1";
}

// An empty name means the description asks for no callback, so it is not an error.
template <class Map>
void Bind(const Map& callbacks, const std::string& name, std::vector<std::string>& errors) {
    if (!name.empty() && callbacks.find(name) == callbacks.end())
        errors.push_back("cannot run the macro '" + name + "': the add-in has no such callback");
}

// The host reads the description with namespaces: an element is its local
// name in the namespace its prefix (or the default) is bound to.
std::string LocalName(const pugi::xml_node& node) {
    std::string name = node.name();
    size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Looks for the declaration of the node's prefix ("mso:customUI" looks for "xmlns:mso", an
// unprefixed name for "xmlns") on the node and then its ancestors, so the nearest one wins; with
// none it returns an empty string, which matches neither known namespace.
std::string NamespaceOf(pugi::xml_node node) {
    std::string name = node.name();
    size_t colon = name.find(':');
    std::string binding = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    for (; node; node = node.parent())
        if (auto a = node.attribute(binding.c_str())) return a.value();
    return "";
}

}  // namespace

std::unique_ptr<Ribbon> Ribbon::Load(const std::string& xml, int hostMajorVersion, office::RibbonExtensibility& addIn,
                                     std::vector<std::string>& errors) {
    if (hostMajorVersion < 12) {
        errors.push_back("this version has no ribbon");
        return nullptr;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        errors.push_back(std::string("the ribbon description is not well-formed XML: ") + parsed.description() +
                         " at offset " + std::to_string(parsed.offset));
        return nullptr;
    }
    pugi::xml_node root = doc.document_element();
    std::string ns = NamespaceOf(root);
    // The 2009 namespace is only accepted from major version 14 on.
    bool nsKnown = ns == kNamespace2006 || (hostMajorVersion >= 14 && ns == kNamespace2009);
    if (LocalName(root) != "customUI" || !nsKnown) {
        errors.push_back("the ribbon description's root is not a customUI element of a namespace this version knows");
        return nullptr;
    }
    std::unique_ptr<Ribbon> ribbon(new Ribbon(addIn));
    ribbon->onLoad_ = root.attribute("onLoad").value();
    ribbon->loadImage_ = root.attribute("loadImage").value();
    std::set<std::string> ids;
    std::vector<std::string> refused;
    // Selects every element of the document that has an id attribute, in document order, whatever
    // its kind.
    for (pugi::xpath_node xn : root.select_nodes("//*[@id]")) {
        pugi::xml_node n = xn.node();
        Control c;
        c.id = n.attribute("id").value();
        c.element = LocalName(n);
        c.tag = n.attribute("tag").value();
        c.label = n.attribute("label").value();
        c.image = n.attribute("image").value();
        c.onAction = n.attribute("onAction").value();
        c.getEnabled = n.attribute("getEnabled").value();
        c.getVisible = n.attribute("getVisible").value();
        c.getLabel = n.attribute("getLabel").value();
        c.enabledAttribute = BoolAttribute(n, "enabled", true);
        c.visibleAttribute = BoolAttribute(n, "visible", true);
        // Collection goes on after a bad id so that every one is reported: for ids a, b, a there
        // is one message, for the second a.
        if (c.id.empty() || !ids.insert(c.id).second) refused.push_back("the control id '" + c.id + "' is empty or not unique");
        ribbon->controls_.push_back(std::move(c));
    }
    // Any refused id means no ribbon at all, with every refusal in errors.
    if (!refused.empty()) {
        errors.insert(errors.end(), refused.begin(), refused.end());
        return nullptr;
    }
    // Binding errors are kept on the ribbon and also copied into errors, and the ribbon is still
    // returned.
    const auto& cb = addIn.RibbonCallbacks();
    Bind(cb.onLoad, ribbon->onLoad_, ribbon->bindingErrors_);
    Bind(cb.loadImage, ribbon->loadImage_, ribbon->bindingErrors_);
    for (const Control& c : ribbon->controls_) {
        Bind(cb.onAction, c.onAction, ribbon->bindingErrors_);
        // getEnabled and getVisible are both looked up in the getBoolean table.
        Bind(cb.getBoolean, c.getEnabled, ribbon->bindingErrors_);
        Bind(cb.getBoolean, c.getVisible, ribbon->bindingErrors_);
        Bind(cb.getText, c.getLabel, ribbon->bindingErrors_);
    }
    errors.insert(errors.end(), ribbon->bindingErrors_.begin(), ribbon->bindingErrors_.end());
    return ribbon;
}

void Ribbon::RaiseOnLoad() {
    const auto& cb = addIn_.RibbonCallbacks();
    auto it = cb.onLoad.find(onLoad_);
    // Nothing happens and nothing is counted when no callback is named or the name is not bound.
    if (onLoad_.empty() || it == cb.onLoad.end()) return;
    Count(onLoad_);
    it->second(*this);
}

// The id is recorded even if no control has it. Dropping its shown_ entry makes the next Enabled,
// Visible or Label call ask the callbacks again.
void Ribbon::InvalidateControl(const std::string& ControlID) {
    invalidations_.push_back(ControlID);
    // An id the tab does not have is passed over, as the host does.
    shown_.erase(ControlID);
}

void Ribbon::Invalidate() {
    // "*" stands for the whole ribbon in Invalidations.
    invalidations_.push_back("*");
    shown_.clear();
}

const Ribbon::Control* Ribbon::Find(const std::string& id) const {
    for (const Control& c : controls_)
        if (c.id == id) return &c;
    return nullptr;
}

// Unlike Find, an unknown id throws, so the state queries and Press never add a shown_ entry for
// it.
Ribbon::Control& Ribbon::Get(const std::string& id) {
    for (Control& c : controls_)
        if (c.id == id) return c;
    throw VbError(vberr::kInvalidProcedureCall, "The ribbon has no control '" + id + "'");
}

long Ribbon::Calls(const std::string& callback) const {
    auto it = calls_.find(callback);
    return it == calls_.end() ? 0 : it->second;
}

// operator[] adds a default entry (known false) on the first query. Each state starts from its
// attribute, and a bound callback, given the control's id and tag, overrides it; an unbound name
// leaves the attribute.
void Ribbon::Refresh(const Control& control) {
    Shown& s = shown_[control.id];
    if (s.known) return;
    const auto& cb = addIn_.RibbonCallbacks();
    ControlRef ref(control);
    s.enabled = control.enabledAttribute;
    s.visible = control.visibleAttribute;
    s.label = control.label;
    if (auto it = cb.getBoolean.find(control.getEnabled); !control.getEnabled.empty() && it != cb.getBoolean.end()) {
        Count(control.getEnabled);
        s.enabled = it->second(ref);
    }
    if (auto it = cb.getBoolean.find(control.getVisible); !control.getVisible.empty() && it != cb.getBoolean.end()) {
        Count(control.getVisible);
        s.visible = it->second(ref);
    }
    if (auto it = cb.getText.find(control.getLabel); !control.getLabel.empty() && it != cb.getText.end()) {
        Count(control.getLabel);
        s.label = it->second(ref);
    }
    s.known = true;
}

bool Ribbon::Enabled(const std::string& id) {
    Refresh(Get(id));
    // Refresh has just added the entry, so operator[] only reads it.
    return shown_[id].enabled;
}

bool Ribbon::Visible(const std::string& id) {
    Refresh(Get(id));
    return shown_[id].visible;
}

std::string Ribbon::Label(const std::string& id) {
    Refresh(Get(id));
    return shown_[id].label;
}

std::shared_ptr<os::Picture> Ribbon::Image(const std::string& id) {
    const Control& c = Get(id);
    // Without an image name or a loadImage name nothing is called or kept.
    if (c.image.empty() || loadImage_.empty()) return nullptr;
    // The host asks once per image name and keeps the picture.
    if (auto it = images_.find(c.image); it != images_.end()) return it->second;
    const auto& cb = addIn_.RibbonCallbacks();
    std::shared_ptr<os::Picture> picture;
    // A loadImage name the add-in does not carry still keeps a null picture, so later calls do not
    // ask again.
    if (auto it = cb.loadImage.find(loadImage_); it != cb.loadImage.end()) {
        Count(loadImage_);
        picture = it->second(c.image);
    }
    images_[c.image] = picture;
    return picture;
}

// An unknown id throws; an unnamed or unbound action does nothing.
void Ribbon::Press(const std::string& id) {
    const Control& c = Get(id);
    const auto& cb = addIn_.RibbonCallbacks();
    auto it = cb.onAction.find(c.onAction);
    if (c.onAction.empty() || it == cb.onAction.end()) return;
    Count(c.onAction);
    ControlRef ref(c);
    it->second(ref);
}

}  // namespace quillfen::standin
