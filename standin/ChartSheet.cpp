/*
 * Chart sheet members that all go through Book(), which fails once the sheet has been marked
 * deleted or its workbook is no longer open, and otherwise forward naming, indexing, activation
 * and deletion to the owning workbook.
 */
#include "standin/ChartSheet.h"

#include "runtime/VbError.h"
#include "standin/Application.h"
#include "standin/Workbook.h"

namespace quillfen::standin {

Workbook& ChartSheet::Book() {
    // book_ is null after MarkDeleted, so any member used on a deleted sheet fails here.
    if (!book_) throw VbError(-2147221080, "Automation error");
    book_->CheckOpen();
    return *book_;
}

// The comma operator runs Book() only for its checks before the name is returned.
std::string ChartSheet::Name() { return Book(), name_; }

void ChartSheet::SetName(const std::string& name) {
    Book().CheckSheetName(name, this);
    name_ = name;
}

long ChartSheet::Index() { return Book().IndexOf(*this); }
void ChartSheet::Activate() { Book().ActivateSheet(*this); }
void ChartSheet::Delete() { Book().RemoveSheet(*this); }
excel::Workbook& ChartSheet::Parent() { return Book(); }
excel::Application& ChartSheet::Application() { return Book().App(); }

}  // namespace quillfen::standin
