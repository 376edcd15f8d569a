#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace quillfen {
namespace excel {
class Shape;
class Worksheet;
}  // namespace excel
namespace ui {
class Form;
class Label;
class Line;
class OptionButton;
class PictureBox;
}  // namespace ui

// The two side panels of the flow-line dialogs: which side of the from
// symbol a new flow line leaves and which side of the to symbol it enters,
// shown as option buttons and arrows around a small rectangle.
class ConnectionSidePicker {
public:
    // Builds both panels on the form, inside `container` (the content panel),
    // at the given places in twips.
    ConnectionSidePicker(const std::string& moduleName, ui::Form& form, ui::PictureBox* container,
                         const std::string& fromCaption,
                         const std::string& toCaption, double fromLeft, double fromTop, double fromWidth,
                         double toLeft, double toTop, double toWidth, double height);

    std::int32_t FromSide() const { return m_FromSide; }
    std::int32_t ToSide() const { return m_ToSide; }

    // The proposal for two symbols: the natural pair of sides for the
    // direction between them, or the same outer side of both when they line
    // up with another shape standing between them.
    static std::pair<std::int32_t, std::int32_t> ProposeSides(std::int32_t direction, bool aligned, bool adjacent);
    // Proposes and shows the sides for the two symbols. Raises on a failure;
    // what was not reached keeps its state.
    void SetArrowPositions(excel::Worksheet& wks, const std::shared_ptr<excel::Shape>& from,
                           const std::shared_ptr<excel::Shape>& to);
    void SetSides(std::int32_t fromSide, std::int32_t toSide);

    // Only that side's arrow is visible on its panel.
    void ShowLastConnectionArrows(std::int16_t side);
    void ShowCurrentConnectionArrows(std::int16_t side);

    ui::PictureBox& picLastFlowLine() const { return *m_picLastFlowLine; }
    ui::PictureBox& picCurFlowLine() const { return *m_picCurFlowLine; }

private:
    struct Arrow {
        ui::Line* head1 = nullptr;
        ui::Line* shaft = nullptr;
        ui::Line* head2 = nullptr;
    };
    struct Panel {
        ui::PictureBox* box = nullptr;
        std::array<ui::OptionButton*, 4> options{};
        std::array<ui::Label*, 4> hits{};
        std::array<Arrow, 4> arrows{};
    };
    void BuildPanel(ui::Form& form, Panel& panel, bool outward, const std::string& caption, double width,
                    double height, int rectIndex);
    void ShowArrows(Panel& panel, std::int16_t side);
    void ChooseFrom(int side, bool selectOption);
    void ChooseTo(int side, bool selectOption);

    std::string m_ModuleName;
    ui::PictureBox* m_picLastFlowLine = nullptr;
    ui::PictureBox* m_picCurFlowLine = nullptr;
    Panel m_From;
    Panel m_To;
    std::int32_t m_FromSide = 2;
    std::int32_t m_ToSide = 0;
};

}  // namespace quillfen
