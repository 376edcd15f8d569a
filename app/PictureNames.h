#pragma once

#include <functional>
#include <string>

namespace quillfen::app {

// What the add-in's list pictures show, as a user names them, for the
// scenario's dialog steps: a symbol picture is named with the symbol's
// display name ("Process" for Symbol32_061.png), as the install folder's
// symbol list gives it, and a symbol style's preview with its number
// ("Style 23"). Read at the first question; "" for a picture that shows
// neither.
std::function<std::string(const std::string& source)> SymbolPictureNames(const std::string& installFolder);

}  // namespace quillfen::app
