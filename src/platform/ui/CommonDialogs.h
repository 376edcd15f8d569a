#pragma once

#include <optional>
#include <string>

namespace quillfen::ui {

struct FontRequest {
    long flags = 0;
    std::string name;
    float size = 0;
    bool bold = false;
    bool italic = false;
    long minSize = 0;
    long maxSize = 0;
};

struct FontChoice {
    std::string name;
    float size = 0;
    bool bold = false;
    bool italic = false;
};

struct ColorRequest {
    long flags = 0;
    long color = 0;
};

struct SaveFileRequest {
    std::string title;
    long flags = 0;
    std::string initDir;
    std::string filter;  // "description|pattern|description|pattern|..."
    std::string defaultExt;
    long filterIndex = 1;
    std::string fileName;
};

struct SaveFileChoice {
    std::string fileName;
    long filterIndex = 1;
};

// The system's standard dialogs (folder browsing is the shell's). Each answers the user's choice, or nothing
// when the user cancelled.
class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;

    virtual std::optional<FontChoice> ChooseFont(const FontRequest& request) = 0;
    virtual std::optional<long> ChooseColor(const ColorRequest& request) = 0;
    virtual std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request) = 0;
};

}  // namespace quillfen::ui
