#pragma once

#include <string>
#include <vector>

namespace quillfen::standin {
class Host;
class Worksheet;
}  // namespace quillfen::standin

namespace quillfen::app {

// The user's own drawing on the active worksheet, through the host's
// drawing layer as the user's mouse would reach it: shapes the add-in did
// not make, named, grouped, selected and deleted by the user.
class UserShapes {
public:
    explicit UserShapes(standin::Host& host);

    // An AutoShape of that type over the cell or range (a single cell gets
    // the host's default 72 by 72 points), with the text when one is given.
    std::string Add(long autoShapeType, const std::string& reference, const std::string* text);
    std::string AddTextbox(const std::string& reference, const std::string* text);
    // The picture in the image file at the cell, at the image's own size, or
    // stretched over the range; kept in the workbook, not linked.
    std::string AddPicture(const std::string& reference, const std::string& path);
    // A line from the middle of one cell to the middle of another.
    std::string AddLine(const std::string& from, const std::string& to);
    // The shapes grouped; the group's name is the host's.
    std::string Group(const std::vector<std::string>& names);
    void Ungroup(const std::string& name);
    void Delete(const std::string& name);
    void Rename(const std::string& name, const std::string& newName);
    // The shapes selected, the first replacing the selection.
    void Select(const std::vector<std::string>& names);

private:
    standin::Worksheet& Sheet();
    standin::Host& host_;
};

}  // namespace quillfen::app
