#pragma once

#include <memory>
#include <string>

namespace quillfen::ui {

class Form;
class TextBox;
class Label;
class CheckBox;
class OptionButton;
class ComboBox;
class ListBox;
class PictureBox;
class Line;
class Image;
class VScrollBar;
class PushButton;
class Grid;
class ImageList;

// Makes forms and the controls on them. A control belongs to its form and
// lives as long as it; it sits on the form or inside a picture box of the
// same form. Controls of an array share a name and differ by index.
class ControlFactory {
public:
    virtual ~ControlFactory() = default;

    virtual std::unique_ptr<Form> NewForm(const std::string& name) = 0;

    // The screen's twips per pixel, across and down.
    virtual int TwipsPerPixelX() const = 0;
    virtual int TwipsPerPixelY() const = 0;

    virtual TextBox& NewTextBox(Form& form, const std::string& name, PictureBox* container = nullptr,
                                int index = -1) = 0;
    virtual Label& NewLabel(Form& form, const std::string& name, PictureBox* container = nullptr,
                            int index = -1) = 0;
    virtual CheckBox& NewCheckBox(Form& form, const std::string& name, PictureBox* container = nullptr,
                                  int index = -1) = 0;
    virtual OptionButton& NewOptionButton(Form& form, const std::string& name,
                                          PictureBox* container = nullptr, int index = -1) = 0;
    virtual ComboBox& NewComboBox(Form& form, const std::string& name, PictureBox* container = nullptr,
                                  int index = -1) = 0;
    virtual ListBox& NewListBox(Form& form, const std::string& name, PictureBox* container = nullptr,
                                int index = -1) = 0;
    virtual PictureBox& NewPictureBox(Form& form, const std::string& name, PictureBox* container = nullptr,
                                      int index = -1) = 0;
    virtual Line& NewLine(Form& form, const std::string& name, PictureBox* container = nullptr,
                          int index = -1) = 0;
    virtual Image& NewImage(Form& form, const std::string& name, PictureBox* container = nullptr,
                            int index = -1) = 0;
    virtual VScrollBar& NewVScrollBar(Form& form, const std::string& name, PictureBox* container = nullptr,
                                      int index = -1) = 0;
    virtual PushButton& NewPushButton(Form& form, const std::string& name, PictureBox* container = nullptr,
                                      int index = -1) = 0;
    virtual Grid& NewGrid(Form& form, const std::string& name, PictureBox* container = nullptr,
                          int index = -1) = 0;
    virtual ImageList& NewImageList(Form& form, const std::string& name) = 0;
};

}  // namespace quillfen::ui
