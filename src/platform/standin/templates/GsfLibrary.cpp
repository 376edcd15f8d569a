/*
 * Opens a shared library with dlopen and fills a table of function pointers by name. Process does
 * this once for the whole program and calls gsf_init only when every name was found. Get then
 * returns the table, or null after a failure, and Failure gives the reason.
 */
#include "platform/standin/templates/GsfLibrary.h"

#include <dlfcn.h>

namespace quillfen::standin {

namespace {

struct Loaded {
    GsfLibrary library;
    std::string failure;
    bool ok = false;
};

const Loaded& Process() {
    // Initialised once, thread-safe; never unloaded, as GLib's types cannot be.
    static const Loaded loaded = [] {
        Loaded l;
        // Failure text is kept so Failure can report it on every later call.
        l.ok = GsfLibrary::Load(QF_GSF_SONAME, &l.library, &l.failure);
        if (l.ok) l.library.gsf_init();
        return l;
    }();
    return loaded;
}

}  // namespace

bool GsfLibrary::Load(const char* soname, GsfLibrary* library, std::string* failure) {
    // RTLD_NOW resolves all of the library's symbols at load, so a missing dependency fails here
    // and not at a first call. RTLD_LOCAL keeps its symbols out of the global scope.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        *failure = std::string("the library ") + soname + " cannot be loaded" + (why ? std::string(": ") + why : "");
        return false;
    }
    // The table is filled locally, so *library stays untouched when a name is missing.
    GsfLibrary found;
    // Once a name is missing, the remaining lookups are skipped and this first missing name goes
    // into the message.
    const char* missing = nullptr;
    // A handle's look-up also searches the libraries it depends on: GLib's
    // functions come through libgsf's handle.
#define QF_GSF_LOOKUP(name)                                                          \
    if (!missing) {                                                                  \
        found.name = reinterpret_cast<decltype(found.name)>(::dlsym(handle, #name)); \
        if (!found.name) missing = #name;                                            \
    }
    QF_GSF_FUNCTIONS(QF_GSF_LOOKUP)
#undef QF_GSF_LOOKUP
    if (missing) {
        ::dlclose(handle);
        *failure = std::string("the library ") + soname + " has no function " + missing;
        return false;
    }
    *library = found;
    // The handle stays open on success, because the table's pointers lead into it.
    return true;
}

const GsfLibrary* GsfLibrary::Get() {
    const Loaded& l = Process();
    return l.ok ? &l.library : nullptr;
}

const std::string& GsfLibrary::Failure() { return Process().failure; }

}  // namespace quillfen::standin
