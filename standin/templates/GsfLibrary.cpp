#include "standin/templates/GsfLibrary.h"

namespace quillfen::standin {

namespace {

const LoadedLibrary<GsfLibrary>& Process() {
    // Initialised once, thread-safe; never unloaded, as GLib's types cannot be.
    static const char* const names[] = {QF_GSF_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<GsfLibrary>(QF_GSF_SONAME, names, [](GsfLibrary* table, auto next) {
        QF_GSF_FUNCTIONS(QF_SHARED_LIBRARY_SET)
        table->gsf_init();
    });
    return loaded;
}

}  // namespace

const GsfLibrary* GsfLibrary::Get() { return Process().ok ? &Process().functions : nullptr; }

const std::string& GsfLibrary::Failure() { return Process().failure; }

}  // namespace quillfen::standin
