#pragma once

#include <string>
#include <vector>

namespace quillfen::app::AddInDialogs {

// The names of the dialogs the add-in's code makes (its classes that build
// on the dialog frame), sorted; listed from the sources by the build.
const std::vector<std::string>& Names();

}  // namespace quillfen::app::AddInDialogs
