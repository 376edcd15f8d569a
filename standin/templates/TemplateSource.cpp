/*
 * Reads a template source written as JSON, checks its shape and builds a TemplateFile from it.
 * Every refusal goes through one helper, so each error carries the same error number and starts
 * with the path. Properties keep the order they were written in. The sheet is checked only for
 * being an object and is kept as compact JSON text.
 */
#include "standin/templates/TemplateSource.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "runtime/VbError.h"

namespace quillfen::standin {

namespace {

// Gives each reason the path as a prefix, such as "a.json: not a JSON object".
[[noreturn]] void Bad(const std::string& path, const std::string& why) {
    throw VbError(vberr::kPathFileAccess, path + ": " + why);
}

}  // namespace

TemplateFile TemplateSource::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Bad(path, "cannot be read");
    // Ordered JSON keeps keys in file order, so properties are pushed back in the order they were
    // written.
    nlohmann::ordered_json source;
    try {
        source = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        // The parser's own message becomes the reason.
        Bad(path, e.what());
    }
    if (!source.is_object()) Bad(path, "not a JSON object");
    TemplateFile file;
    if (!source.contains("title") || !source["title"].is_string()) Bad(path, "\"title\" must be a text");
    file.title = source["title"].get<std::string>();
    if (source.contains("properties")) {
        const auto& props = source["properties"];
        if (!props.is_object()) Bad(path, "\"properties\" must be an object");
        for (auto it = props.begin(); it != props.end(); ++it) {
            const auto& v = it.value();
            os::DocumentPropertyValue value;
            // Integers are tested before reals, so 3 is stored as a long and 3.0 as a double.
            // Arrays, objects and null are refused.
            if (v.is_string()) value = v.get<std::string>();
            else if (v.is_boolean()) value = v.get<bool>();
            else if (v.is_number_integer()) value = v.get<long>();
            else if (v.is_number_float()) value = v.get<double>();
            else Bad(path, "property \"" + it.key() + "\" must be a text, number or Boolean");
            file.properties.push_back({it.key(), value});
        }
    }
    if (!source.contains("sheet") || !source["sheet"].is_object()) Bad(path, "\"sheet\" must be an object");
    // dump() with no indent writes compact text with the keys in their written order.
    file.sheet = source["sheet"].dump();
    return file;
}

std::string TemplateSource::TemplateFileName(const std::string& sourcePath) {
    // stem() drops both the folder and the last extension, so "/x/y/a.b.json" becomes "a.b.xlt".
    return std::filesystem::path(sourcePath).stem().string() + ".xlt";
}

}  // namespace quillfen::standin
