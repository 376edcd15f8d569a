#include "standin/ui/ControlFactory.h"

#include "runtime/VbError.h"
#include "standin/ui/CheckBox.h"
#include "standin/ui/ComboBox.h"
#include "standin/ui/Form.h"
#include "standin/ui/Grid.h"
#include "standin/ui/Image.h"
#include "standin/ui/ImageList.h"
#include "standin/ui/Label.h"
#include "standin/ui/Line.h"
#include "standin/ui/ListBox.h"
#include "standin/ui/OptionButton.h"
#include "standin/ui/PictureBox.h"
#include "standin/ui/PushButton.h"
#include "standin/ui/TextBox.h"
#include "standin/ui/VScrollBar.h"

namespace quillfen::standin {

namespace {

// An image list is no control with a place on the form; it is kept with the
// form all the same so that it lives as long as the form's controls.
class ImageListHolder : public Widget {
public:
    // The holder keeps only a reference to its form, which owns it through Adopt, so the reference
    // lasts as long as the holder does.
    ImageListHolder(Form& form, std::string name) : form_(form), list_(std::move(name)) {}
    // An image list has no control side, so any code that reaches it as a control gets the
    // runtime's error 438 instead of a control.
    ui::Control& AsControl() override { throw VbError(438, "Object doesn't support this property or method"); }
    const std::string& WidgetName() const override { return list_.Name(); }
    // -1 is the index of a control that is not part of an array, the same default the factory's
    // methods use.
    int WidgetIndex() const override { return -1; }
    const char* Kind() const override { return "image list"; }
    Form& OwnerForm() const override { return form_; }
    Container* Parent() const override { return &form_; }
    // The list never takes focus or mouse input, so focus and hit-testing pass over it.
    bool Focusable() const override { return false; }
    MouseLayer Layer() const override { return MouseLayer::kNone; }
    ImageList& List() { return list_; }

private:
    Form& form_;
    ImageList list_;
};

Form& AsStandin(ui::Form& form) {
    auto* f = dynamic_cast<Form*>(&form);
    if (f == nullptr) throw VbError(vberr::kObjectRequired, "Object required");
    return *f;
}

}  // namespace

std::unique_ptr<ui::Form> ControlFactory::NewForm(const std::string& name) {
    // With no open callback set, a form gets handle 0, and closeWindow_ may be empty as well.
    const long hwnd = openWindow_ ? openWindow_(name) : 0;
    auto form = std::make_unique<Form>(name, hwnd, closeWindow_);
    form->SetFaults(faults_);
    return form;
}

template <class T>
T& ControlFactory::Make(ui::Form& form, const std::string& name, ui::PictureBox* container, int index) {
    Form& f = AsStandin(form);
    // The check covers name and index together, so optKind(0) and optKind(1) can both load, while
    // a second optKind(1) raises error 360.
    if (f.Find(name, index) != nullptr) throw VbError(360, "Object already loaded");
    Container* parent = &f;
    ui::Font font = f.GetFont();
    if (container != nullptr) {
        auto* box = dynamic_cast<PictureBox*>(container);
        if (box == nullptr || &box->OwnerForm() != &f) throw VbError(vberr::kObjectRequired, "Object required");
        parent = box;
        font = box->GetFont();
    }
    // The form owns the control from here on, and the returned reference stays valid as long as
    // the form does.
    return f.Adopt(std::make_unique<T>(f, parent, name, index, font));
}

ui::TextBox& ControlFactory::NewTextBox(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<TextBox>(form, name, c, i);
}
ui::Label& ControlFactory::NewLabel(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<Label>(form, name, c, i);
}
ui::CheckBox& ControlFactory::NewCheckBox(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<CheckBox>(form, name, c, i);
}
ui::OptionButton& ControlFactory::NewOptionButton(ui::Form& form, const std::string& name, ui::PictureBox* c,
                                                  int i) {
    return Make<OptionButton>(form, name, c, i);
}
ui::ComboBox& ControlFactory::NewComboBox(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<ComboBox>(form, name, c, i);
}
ui::ListBox& ControlFactory::NewListBox(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<ListBox>(form, name, c, i);
}
ui::PictureBox& ControlFactory::NewPictureBox(ui::Form& form, const std::string& name, ui::PictureBox* c,
                                              int i) {
    return Make<PictureBox>(form, name, c, i);
}
ui::Line& ControlFactory::NewLine(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<Line>(form, name, c, i);
}
ui::Image& ControlFactory::NewImage(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<Image>(form, name, c, i);
}
ui::VScrollBar& ControlFactory::NewVScrollBar(ui::Form& form, const std::string& name, ui::PictureBox* c,
                                              int i) {
    return Make<VScrollBar>(form, name, c, i);
}
ui::PushButton& ControlFactory::NewPushButton(ui::Form& form, const std::string& name, ui::PictureBox* c,
                                              int i) {
    return Make<PushButton>(form, name, c, i);
}
ui::Grid& ControlFactory::NewGrid(ui::Form& form, const std::string& name, ui::PictureBox* c, int i) {
    return Make<Grid>(form, name, c, i);
}

ui::ImageList& ControlFactory::NewImageList(ui::Form& form, const std::string& name) {
    Form& f = AsStandin(form);
    // Find is called without an index, so any widget with this name already loaded blocks the
    // list, whatever its index.
    if (f.Find(name) != nullptr) throw VbError(360, "Object already loaded");
    // Adopt returns the holder, and List hands out the image list inside it.
    return f.Adopt(std::make_unique<ImageListHolder>(f, name)).List();
}

}  // namespace quillfen::standin
