#pragma once

#include <span>
#include <string>
#include <vector>

namespace quillfen::standin {

// Opens a shared library by its soname and looks up each named function in
// it and in what it depends on, in order, into *functions. False with the
// reason in *failure when the library cannot be loaded or lacks one; it is
// then left unloaded. A loaded library stays for the life of the process.
bool OpenSharedLibrary(const char* soname, std::span<const char* const> names, std::vector<void*>* functions,
                       std::string* failure);

// A table of a library's functions with the outcome of loading it.
template <typename Table>
struct LoadedLibrary {
    Table functions;
    std::string failure;
    bool ok = false;
};

// Opens the library and, when it has every named function, has fill(table,
// first) set the table's members from the look-ups, in the order named.
template <typename Table, typename Fill>
LoadedLibrary<Table> LoadSharedLibrary(const char* soname, std::span<const char* const> names, Fill fill) {
    LoadedLibrary<Table> loaded;
    std::vector<void*> found;
    loaded.ok = OpenSharedLibrary(soname, names, &found, &loaded.failure);
    if (loaded.ok) fill(&loaded.functions, found.cbegin());
    return loaded;
}

// Declares the members of a table of functions (X(name) each), typed as the
// functions declared in the library's headers.
#define QF_SHARED_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define QF_SHARED_LIBRARY_NAME(name) #name,
// Sets a member from the next of OpenSharedLibrary's look-ups; needs
// `table` and `next` (an iterator over them) in scope.
#define QF_SHARED_LIBRARY_SET(name) table->name = reinterpret_cast<decltype(table->name)>(*next++);

}  // namespace quillfen::standin
