#include "standin/ui/CommonDialogs.h"

#include <cstdio>
#include <filesystem>

#include "runtime/VbError.h"
#include "runtime/VbRules.h"
#include "standin/ScriptFailure.h"
#include "standin/drawing/Utf8.h"

namespace quillfen::standin {

namespace {

constexpr long kOverwritePrompt = 2;
// The dialog's file name buffer: 260 characters with the closing nul, the
// longest path the host's file system takes.
constexpr size_t kMaxFileSize = 260;
constexpr long kBufferTooSmall = 20476;

template <class T>
T Next(std::deque<T>& queue, const char* dialog) {
    if (queue.empty()) throw ScriptFailure(std::string("the ") + dialog + " dialog was shown but no answer was queued");
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

// The patterns of a filter "desc|pattern|desc|pattern|", by filter index from 1.
std::vector<std::string> Patterns(const std::string& filter) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    std::vector<std::string> patterns;
    for (size_t i = 1; i < parts.size(); i += 2) patterns.push_back(parts[i]);
    return patterns;
}

// "*.png;*.PNG" -> "png"
std::string FirstExtension(const std::string& pattern) {
    const auto star = pattern.find("*.");
    if (star == std::string::npos) return "";
    const auto end = pattern.find(';', star);
    return pattern.substr(star + 2, end == std::string::npos ? std::string::npos : end - star - 2);
}

// The folder a save dialog opens in and the name it proposes. A proposed
// name with a folder opens that folder; the host's dialog does not make a
// missing one, but opens the initial folder instead (else the current one)
// with the name alone, so that a plain Save never aims at a missing folder.
SaveFileView OpeningView(const ui::SaveFileRequest& request) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path proposed(request.fileName);
    SaveFileView view{"", proposed.filename().string()};
    if (proposed.has_parent_path() && fs::is_directory(proposed.parent_path(), ec)) {
        view.folder = proposed.parent_path().string();
    } else if (!request.initDir.empty() && fs::is_directory(request.initDir, ec)) {
        view.folder = request.initDir;
    } else {
        view.folder = fs::current_path(ec).string();
    }
    return view;
}

// A colour as the host keeps it (&H00BBGGRR&) written #RRGGBB.
std::string RgbText(long colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02lX%02lX%02lX", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

}  // namespace

std::optional<ui::FontChoice> CommonDialogs::ChooseFont(const ui::FontRequest& request) {
    fontRequests_.push_back(request);
    auto answer = Next(fonts_, "font");
    if (onShown_)
        onShown_("font", answer ? answer->name + " " + VbRules::CStr(answer->size) + (answer->bold ? " bold" : "") +
                                      (answer->italic ? " italic" : "")
                                : "cancel");
    return answer;
}

std::optional<long> CommonDialogs::ChooseColor(const ui::ColorRequest& request) {
    colorRequests_.push_back(request);
    auto answer = Next(colors_, "colour");
    if (onShown_) onShown_("colour", answer ? RgbText(*answer) : "cancel");
    return answer;
}

std::optional<ui::SaveFileChoice> CommonDialogs::ChooseSaveFile(const ui::SaveFileRequest& request) {
    saveRequests_.push_back(request);
    saveViews_.push_back(OpeningView(request));
    const auto answer = Next(saves_, "save file");
    if (!answer) {
        if (onShown_) onShown_("savefile", "cancel");
        return std::nullopt;
    }
    const std::vector<std::string> patterns = Patterns(request.filter);
    const SaveFileView& view = saveViews_.back();
    // An empty name box stays empty: the dialog hands back no name.
    std::string path = answer->path;
    if (path.empty() && !view.name.empty()) path = (std::filesystem::path(view.folder) / view.name).string();
    ui::SaveFileChoice choice{path, request.filterIndex};
    if (!answer->type.empty()) {
        choice.filterIndex = 0;
        for (size_t i = 0; i < patterns.size() && choice.filterIndex == 0; ++i)
            if (VbRules::TextEquals(FirstExtension(patterns[i]), answer->type))
                choice.filterIndex = static_cast<long>(i) + 1;
        if (choice.filterIndex == 0) throw ScriptFailure("the save file dialog offers no type " + answer->type);
    }
    // A name typed without an extension gets the chosen type's, as the dialog adds it.
    if (!choice.fileName.empty() && std::filesystem::path(choice.fileName).extension().empty()) {
        std::string ext;
        if (choice.filterIndex >= 1 && choice.filterIndex <= static_cast<long>(patterns.size()))
            ext = FirstExtension(patterns[choice.filterIndex - 1]);
        if (ext.empty() || ext == "*") ext = request.defaultExt;
        if (!ext.empty()) choice.fileName += "." + ext;
    }
    // A path longer than the buffer is refused by the dialog itself.
    if (DecodeUtf8(choice.fileName).size() >= kMaxFileSize) {
        if (onShown_) onShown_("savefile", "refused: the name is too long");
        throw VbError(kBufferTooSmall, "The buffer at which the member lpstrFile points is too small");
    }
    // The dialog's own question before replacing a file; the scripted answer confirms it.
    std::error_code ec;
    if ((request.flags & kOverwritePrompt) != 0 && std::filesystem::exists(choice.fileName, ec))
        overwriteQuestions_.push_back(choice.fileName);
    if (onShown_) onShown_("savefile", choice.fileName);
    return choice;
}

std::vector<std::string> CommonDialogs::Leftovers() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < fonts_.size(); ++i) out.push_back("an unused font dialog answer");
    for (size_t i = 0; i < colors_.size(); ++i) out.push_back("an unused colour dialog answer");
    for (const auto& s : saves_) out.push_back("an unused save file answer" + (s ? " (" + s->path + ")" : std::string()));
    return out;
}

}  // namespace quillfen::standin
