#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/MErrorHandler.h"
#include "runtime/VbError.h"

namespace quillfen {

constexpr bool kEntryPoint = true;
constexpr bool kLogOnly = false;

// Where a trapped procedure reports from. The description of an error gets
// " (" + procedure + ")" appended unless `appended` says otherwise ("" to
// append nothing). A procedure that needs the host's application object
// does nothing (returns its zero value) when a call arrives without one:
// after a failed connection or after shut-down.
struct TrapSite {
    std::string module;
    std::string procedure;
    bool isEntryPoint = kLogOnly;
    std::optional<std::string> appended = std::nullopt;
    bool needsApplication = false;
};

namespace trap_detail {
bool ApplicationPresent();

// How deep trapped procedures are nested. The outermost one is a call from
// the host (a command, an event, a callback): everything below it runs
// within that call.
inline int g_depth = 0;
struct HostCall {
    HostCall() {
        if (g_depth++ == 0) MErrorHandler::BeginHostCall();
    }
    ~HostCall() { --g_depth; }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
};
}  // namespace trap_detail

// What the body of a trapped procedure may change while it runs: the text
// appended to an error's description (for procedures that report a step).
struct TrapScope {
    std::string appended;
};

namespace trap_detail {
template <class F>
decltype(auto) Call(F& body, TrapScope& scope) {
    if constexpr (std::is_invocable_v<F&, TrapScope&>) return body(scope);
    else return body();
}
}  // namespace trap_detail

// The error trap every procedure uses: runs the body; on a VbError appends
// the procedure's text to the description (not for 9999), reports through
// MErrorHandler::HandleError and returns `zero`. Clean-up belongs in RAII
// objects of the caller, which run on every exit. Only VbError is trapped.
template <class R, class F>
R Trap(const TrapSite& site, R zero, F&& body) {
    if (site.needsApplication && !trap_detail::ApplicationPresent()) return zero;
    const trap_detail::HostCall call;
    TrapScope scope{site.appended ? *site.appended : " (" + site.procedure + ")"};
    try {
        return trap_detail::Call(body, scope);
    } catch (VbError& e) {
        if (e.Number() != MErrorHandler::ErrAlreadyReported) e.SetDescription(e.Description() + scope.appended);
        MErrorHandler::HandleError(e, site.module, site.procedure, "", site.isEntryPoint);
        return zero;
    }
}

// For procedures without a result: true when the body ran without error.
template <class F>
bool Trap(const TrapSite& site, F&& body) {
    return Trap(site, false, [&](TrapScope& scope) {
        trap_detail::Call(body, scope);
        return true;
    });
}

// One step whose failure is ignored: true when it ran without error.
template <class F>
bool IgnoreErrors(F&& step) {
    try {
        step();
        return true;
    } catch (const VbError&) {
        return false;
    }
}

}  // namespace quillfen
