#pragma once

#include <functional>
#include <memory>

#include "host/CommandWords.h"

namespace quillfen {

class CEventHandler;
class CWorkbookEvents;

// Runs a command word's method of the command layer. Both command surfaces
// dispatch through here and then bring their own controls up to date by
// what happened.
namespace CommandDispatch {

enum class After {
    Nothing,
    Started,         // a start that answered True: a run is going
    Stopped,         // a stop, whether or not a run was going
    SymbolToolbars,  // the command bar's own: the surface toggles the host's shape bars
};

After Run(CommandWords::Command command, CEventHandler& handler);

// A sink watching the host's active workbook, its three events connected to
// the surface's reactions.
std::shared_ptr<CWorkbookEvents> WatchActiveWorkbook(std::function<void()> beforeClose,
                                                     std::function<void()> beforePrint,
                                                     std::function<void()> beforeSave);

// A surface's reaction to the watched workbook's close, print or save: a
// run that is going ends without the end terminator's offer and the
// surface shows its idle state; the sink goes in every case, so it reacts
// once at most. Every step ignores its errors: the workbook's own
// operation goes ahead.
void EndRunForWorkbook(CEventHandler* handler, const std::function<void()>& showIdle,
                       std::shared_ptr<CWorkbookEvents>& sink);

}  // namespace CommandDispatch
}  // namespace quillfen
