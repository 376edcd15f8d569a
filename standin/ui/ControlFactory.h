#pragma once

#include <functional>
#include <string>

#include "platform/ui/ControlFactory.h"

namespace quillfen::standin {

class Faults;

// Makes stand-in forms and controls. Controls take their form's font, as on
// the host, and are registered under their name for the user driver.
class ControlFactory : public ui::ControlFactory {
public:
    // How forms get their windows in the host's window tree (the form's
    // name in, its handle out) and give them back.
    void SetWindows(std::function<long(const std::string&)> open, std::function<void(long)> close) {
        openWindow_ = std::move(open);
        closeWindow_ = std::move(close);
    }

    std::unique_ptr<ui::Form> NewForm(const std::string& name) override;
    // A standard screen of 96 dots per inch.
    int TwipsPerPixelX() const override { return 15; }
    int TwipsPerPixelY() const override { return 15; }
    ui::TextBox& NewTextBox(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::Label& NewLabel(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::CheckBox& NewCheckBox(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::OptionButton& NewOptionButton(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::ComboBox& NewComboBox(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::ListBox& NewListBox(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::PictureBox& NewPictureBox(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::Line& NewLine(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::Image& NewImage(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::VScrollBar& NewVScrollBar(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::PushButton& NewPushButton(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::Grid& NewGrid(ui::Form& form, const std::string& name, ui::PictureBox* container = nullptr, int index = -1) override;
    ui::ImageList& NewImageList(ui::Form& form, const std::string& name) override;

    // Failures tests inject into members of forms and controls.
    void SetFaults(Faults* faults) { faults_ = faults; }

private:
    Faults* faults_ = nullptr;
    std::function<long(const std::string&)> openWindow_;
    std::function<void(long)> closeWindow_;

    template <class T>
    T& Make(ui::Form& form, const std::string& name, ui::PictureBox* container, int index);
};

}  // namespace quillfen::standin
