/*
 * Loads a shared library and resolves each named symbol in order; any failure writes a reason to
 * *failure and leaves *functions as it was.
 */
#include "standin/SharedLibrary.h"

#include <dlfcn.h>

namespace quillfen::standin {

bool OpenSharedLibrary(const char* soname, std::span<const char* const> names, std::vector<void*>* functions,
                       std::string* failure) {
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // at a later call.
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        *failure = std::string("the library ") + soname + " cannot be loaded" + (why ? std::string(": ") + why : "");
        return false;
    }
    std::vector<void*> found;
    for (const char* name : names) {
        // A handle's look-up searches the libraries it depends on as well.
        void* f = ::dlsym(handle, name);
        if (!f) {
            ::dlclose(handle);
            *failure = std::string("the library ") + soname + " has no function " + name;
            return false;
        }
        found.push_back(f);
    }
    *functions = std::move(found);
    return true;
}

}  // namespace quillfen::standin
