/*
 * Lists the sheet's symbols for the connection dialogs. Populate first takes every group apart
 * through MShapeRanges::TakeGroupsApart and records each one in a Regrouper, then walks the now
 * flat collection and hands each qualifying AutoShape to the row writer. The Regrouper lives on
 * Populate's stack, so its destructor rebuilds the groups when Populate returns and also when it
 * throws. Find is used afterwards and searches top-level shapes and one level of group members.
 */
#include "flowcharting/ConnectionShapeList.h"

#include <cmath>
#include <vector>

#include "foundation/MShapeRanges.h"
#include "foundation/Trap.h"
#include "platform/excel/Characters.h"
#include "platform/excel/GroupShapes.h"
#include "platform/excel/Shape.h"
#include "platform/excel/ShapeConstants.h"
#include "platform/excel/ShapeRange.h"
#include "platform/excel/Shapes.h"
#include "platform/excel/TextFrame.h"
#include "platform/excel/Worksheet.h"
#include "runtime/VbRules.h"

namespace quillfen {

namespace {

// One group taken apart: its first member is used for Regroup, its name is restored afterwards,
// and its member names are read once the group is gone.
struct TakenApart {
    std::string firstMember;
    std::string groupName;
    std::shared_ptr<excel::ShapeRange> members;  // as Ungroup handed them out
    std::vector<std::string> memberNames;
};

// Rebuilds, innermost first, every group taken apart, under its own name.
// Where the host refuses to regroup, the members are grouped anew: a group
// of the user's is never left in pieces.
class Regrouper {
public:
    explicit Regrouper(excel::Worksheet& wks) : wks_(wks) {}
    ~Regrouper() {
        // Groups were recorded outer first, so walking backwards rebuilds inner groups before any
        // outer group that lists them by name.
        for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
            std::shared_ptr<excel::Shape> group;
            // Each attempt runs only if the one before it failed: Regroup through the first
            // member, then Group by the recorded names, then Group on the range Ungroup returned,
            // skipped when that range holds stale inner groups.
            if (!IgnoreErrors([&] { group = wks_.Shapes().Range({it->firstMember})->Regroup(); }) &&
                !IgnoreErrors([&] { group = wks_.Shapes().Range(it->memberNames)->Group(); }) && !HeldGroups(*it))
                IgnoreErrors([&] { group = it->members->Group(); });
            IgnoreErrors([&] {
                // Every failure is swallowed here, so the destructor never throws while it
                // restores the group's name.
                if (group && group->Name() != it->groupName) group->SetName(it->groupName);
            });
        }
    }
    Regrouper(const Regrouper&) = delete;
    Regrouper& operator=(const Regrouper&) = delete;

    std::vector<TakenApart> taken;

private:
    // The members Ungroup handed out are stale where one of them was a group
    // taken apart too: that one exists now only as the group rebuilt.
    bool HeldGroups(const TakenApart& outer) const {
        // Compares against every other record, so a member named like any group taken apart marks
        // the range as stale.
        for (const auto& t : taken)
            for (const auto& name : outer.memberNames)
                if (&t != &outer && name == t.groupName) return true;
        return false;
    }

    excel::Worksheet& wks_;
};

}  // namespace

bool ConnectionShapeList::IsTemplateName(const std::string& name) {
    // A name shorter than eight characters is compared whole, so "Temp" is no template.
    return VbRules::UCase(name.substr(0, 8)) == "TEMPLATE";
}

long ConnectionShapeList::Distance(double rx, double ry, double cx, double cy) {
    // For example, from (0, 0) to a centre at (3, 4) the distance is 5.
    return static_cast<long>(VbRules::Round(std::sqrt((rx - cx) * (rx - cx) + (ry - cy) * (ry - cy))));
}

void ConnectionShapeList::Populate(excel::Worksheet& wks, const std::string& excludedName, const RowWriter& row) {
    Regrouper regroup(wks);
    excel::Shapes& shapes = wks.Shapes();

    // Take every group apart, outer first; each is rebuilt under its name.
    std::string groupName;
    // The first callback keeps the group's name, which the second copies into the new record.
    MShapeRanges::TakeGroupsApart(
        shapes,
        [&](excel::Shape& group) {
            groupName = group.Name();
            return true;
        },
        [&](const MShapeRanges::GroupTakenApart& t) {
            regroup.taken.push_back(TakenApart{t.firstMember, groupName, t.members, {}});
            // A failure while reading names keeps the record with a shorter name list.
            IgnoreErrors([&] {
                for (long k = 1; k <= t.members->Count(); ++k)
                    regroup.taken.back().memberNames.push_back(t.members->Item(k)->Name());
            });
        });

    // Read once, after ungrouping, so former members are counted as top-level shapes.
    const long count = shapes.Count();
    for (long i = 1; i <= count; ++i) {
        std::shared_ptr<excel::Shape> shape = shapes.Item(i);
        const std::string name = shape->Name();
        if (IsTemplateName(name)) continue;
        if (!excludedName.empty() && name == excludedName) continue;
        if (shape->Type() != excel::msoAutoShape || shape->Connector()) continue;
        const long type = shape->AutoShapeType();
        if (type < 1) continue;

        Item item;
        item.shape = shape;
        item.name = name;
        item.autoShapeType = type;
        if (!IgnoreErrors([&] { item.text = shape->TextFrame().Characters()->Text(); })) item.text = "<no text>";
        item.cell = shape->TopLeftCell().AddressLocal(false, false);
        // For example, Left 10 and Width 80 give centreX 50.
        item.centreX = static_cast<double>(shape->Left()) + static_cast<double>(shape->Width()) / 2;
        item.centreY = static_cast<double>(shape->Top()) + static_cast<double>(shape->Height()) / 2;
        row(item);
    }
}

std::shared_ptr<excel::Shape> ConnectionShapeList::Find(excel::Worksheet& wks, const std::string& name) {
    excel::Shapes& shapes = wks.Shapes();
    const long count = shapes.Count();
    for (long i = 1; i <= count; ++i) {
        std::shared_ptr<excel::Shape> shape = shapes.Item(i);
        if (shape->Type() == excel::msoGroup) {
            std::shared_ptr<excel::Shape> found;
            excel::GroupShapes& members = shape->GroupItems();
            const long n = members.Count();
            for (long k = 1; k <= n; ++k) {
                std::shared_ptr<excel::Shape> member = members.Item(k);
                // The scan goes on after a match, so the last member of that name wins. The
                // group's own name is never compared.
                if (member->Name() == name) found = member;
            }
            if (found) return found;
        } else if (shape->Name() == name) {
            return shape;
        }
    }
    return nullptr;
}

}  // namespace quillfen
