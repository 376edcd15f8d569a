#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillfen::standin {

class Form;
class PictureBox;
class Widget;

// What a user does in a shown dialog, step by step, with controls named as
// the dialog names them; "name(i)" is item i of a control array. Each step
// fires the events a real user's action fires and fails the script (a
// ScriptFailure) when a user could not do it: an unknown, hidden or disabled
// control, an item that is not there.
class UserDriver {
public:
    // What a picture shows, by the picture's source (a file), as a user
    // would name it; "" when it has no name. Lists of pictures without text
    // take their items by these names.
    using PictureNames = std::function<std::string(const std::string& source)>;

    explicit UserDriver(Form& form, PictureNames pictureNames = {})
        : form_(form), pictureNames_(std::move(pictureNames)) {}

    Form& GetForm() const { return form_; }

    // Clicks a button, option, check box, label, image or picture box.
    void Click(const std::string& control);
    // Replaces the text of a text box: focus in, select all, type, Tab out.
    void Set(const std::string& control, const std::string& text);
    // Types at the caret of a text box (replacing its selection), focus in first.
    void Type(const std::string& control, const std::string& text);
    void Check(const std::string& control);
    void Uncheck(const std::string& control);
    // Ticks or unticks the item with that text in a list box with check boxes.
    void Check(const std::string& control, const std::string& item);
    void Uncheck(const std::string& control, const std::string& item);
    // Picks the item with that text in a combo box.
    void Choose(const std::string& control, const std::string& item);
    // Selects row n (from 1) of a grid; several rows of a multi-select grid.
    void Row(const std::string& grid, long row);
    void Rows(const std::string& grid, const std::vector<long>& rows);
    // Selects the first row whose cell in column key shows text.
    void Pick(const std::string& grid, const std::string& key, const std::string& text);
    // Edits the cell of row n, column key; answers the grid's commit result.
    long Cell(const std::string& grid, long row, const std::string& key, const std::string& value);
    void Scroll(const std::string& control, int value);
    void Focus(const std::string& control);
    // The pointer moves to (x, y) in a picture box's own scale, or in the
    // window's when the control is ""; a press of the left button there; its
    // release there, which is a click when it comes up over the control it
    // went down on. What the pointer is over is what the host finds there: a
    // control in front that covers the point takes the move, press or
    // release (a press on a control that takes the focus moves it there);
    // where nothing in front covers it, the control named, also at a point
    // outside it.
    void MouseMove(const std::string& control, double x, double y);
    void MouseDown(const std::string& control, double x, double y);
    void MouseUp(const std::string& control, double x, double y);
    // A key by code, or by name: "ENTER", "ESC", "F1", "TAB".
    void Key(int keyCode, int shift = 0);
    void Key(const std::string& name);

    // One step written as a scenario writes it: "click cmdOK", "set txtCell
    // C12", "check chkX", "uncheck chkX", "check lstFilter Process", "choose cboMargins Wide", "row
    // iGridShapes 2", "rows iGrid1 1 3", "pick iGridShapes shapename Start",
    // "cell iGridShapes 2 prefix PR", "key ENTER", "focus txtX", "type txtX
    // text", "scroll scrSpacing 4", "mousedown picPanel(0) 120 45",
    // "mousemove picPanel(0) 130 45", "mouseup picPanel(0) 130 45". A text may be quoted ("..." with \" and
    // \\); otherwise it is the rest of the step, blanks around it dropped.
    void Run(const std::string& step);

    static int KeyCode(const std::string& name);
    // The control a step names; fails the script, listing the controls,
    // when there is none.
    Widget& Find(const std::string& control) const;
    // The controls of a dialog a step can act on, as steps name them
    // ("cmdOK", "optGrid(2)"), in the dialog's order: buttons, boxes, lists,
    // grids and scroll bars, and the labels, images and picture boxes that
    // answer a click or the mouse.
    static std::vector<std::string> Controls(const Form& form);
    // The other controls of a dialog, which answer no step: labels, images
    // and picture boxes that nothing listens to, lines, image lists.
    static std::vector<std::string> SilentControls(const Form& form);

private:
    template <class T>
    T& As(const std::string& control, const char* what) const;
    // The control at a point given in `over`'s own scale (the window's for
    // null) and the point in that control's scale; null for the window.
    struct Pointer {
        Widget* control;
        double x, y;
    };
    Pointer PointAt(PictureBox* over, double x, double y) const;

    Form& form_;
    PictureNames pictureNames_;
};

}  // namespace quillfen::standin
