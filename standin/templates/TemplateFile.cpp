#include "standin/templates/TemplateFile.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

#include "runtime/VbError.h"
#include "standin/templates/GsfLibrary.h"
#include "standin/templates/OlePropertySet.h"

namespace quillfen::standin {

namespace {

constexpr const char* kSummaryStream = "\005SummaryInformation";
constexpr const char* kDocumentSummaryStream = "\005DocumentSummaryInformation";
// Property streams are a few hundred bytes; the sheet a few dozen kilobytes.
// Anything far larger is not a template and is not read into memory.
constexpr gsf_off_t kMaxPropertyStream = 1 << 20;
constexpr gsf_off_t kMaxSheetStream = 64 << 20;

// Objects exist only once the library has loaded.
template <typename T>
struct Unref {
    void operator()(T* p) const { if (p) GsfLibrary::Get()->g_object_unref(p); }
};
template <typename T>
using GPtr = std::unique_ptr<T, Unref<T>>;

[[noreturn]] void Unreadable(const std::string& path, const std::string& why = "") {
    throw VbError(vberr::kPathFileAccess, "'" + path + "' is not a readable template file" + why);
}

// Why the library could not read the file: its error, else what it logged
// meanwhile (a damaged compound file makes it warn rather than fail).
[[noreturn]] void Unreadable(const GsfLibrary& gsf, const std::string& path, GError** error = nullptr) {
    std::string why;
    if (error != nullptr && *error != nullptr) {
        if ((*error)->message != nullptr) why = (*error)->message;
        gsf.g_clear_error(error);
    }
    const std::string said = GsfLibrary::TakeMessages();
    if (!said.empty()) why += (why.empty() ? "" : "; ") + said;
    Unreadable(path, why.empty() ? "" : ": " + why);
}

std::vector<std::uint8_t> ReadStream(const GsfLibrary& gsf, GsfInfile* ole, const char* name, gsf_off_t limit,
                                     const std::string& path, bool* found) {
    GPtr<GsfInput> in(gsf.gsf_infile_child_by_name(ole, name));
    *found = in != nullptr;
    if (!in) return {};
    gsf_off_t size = gsf.gsf_input_size(in.get());
    if (size < 0 || size > limit)
        Unreadable(path, std::string(": the stream ") + (name[0] == '\005' ? name + 1 : name) + " holds " +
                             std::to_string(size) + " bytes, more than a template's");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !gsf.gsf_input_read(in.get(), static_cast<std::size_t>(size), bytes.data())) Unreadable(gsf, path);
    return bytes;
}

void WriteStream(const GsfLibrary& gsf, GsfOutfile* ole, const char* name, const void* data, std::size_t size) {
    GPtr<GsfOutput> child(gsf.gsf_outfile_new_child(ole, name, FALSE));
    if (!child || !gsf.gsf_output_write(child.get(), size, static_cast<const guint8*>(data)) ||
        !gsf.gsf_output_close(child.get()))
        throw VbError(vberr::kPathFileAccess, std::string("Cannot write the stream ") + name);
}

}  // namespace

TemplateFile TemplateFile::Read(const std::string& path, bool withSheet) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw VbError(vberr::kFileNotFound, "File not found: '" + path + "'");
    const GsfLibrary* gsf = GsfLibrary::Get();
    if (!gsf) Unreadable(path, ": " + GsfLibrary::Failure());

    // What the library says from here on is about this file.
    GsfLibrary::TakeMessages();
    GError* error = nullptr;
    GPtr<GsfInput> input(gsf->gsf_input_stdio_new(path.c_str(), &error));
    if (!input) Unreadable(*gsf, path, &error);
    if (error) gsf->g_clear_error(&error);
    GPtr<GsfInfile> ole(gsf->gsf_infile_msole_new(input.get(), &error));
    if (!ole) Unreadable(*gsf, path, &error);
    if (error) gsf->g_clear_error(&error);

    TemplateFile file;
    bool found = false;
    // A property set the parser refuses is named by its stream.
    auto parse = [&](const std::vector<std::uint8_t>& bytes, const char* stream) {
        try {
            return OlePropertySet::Parse(bytes);
        } catch (const VbError& e) {
            Unreadable(path, std::string(": ") + (stream + 1) + ": " + e.Description());
        }
    };
    auto summary = ReadStream(*gsf, ole.get(), kSummaryStream, kMaxPropertyStream, path, &found);
    if (found) {
        auto set = parse(summary, kSummaryStream);
        if (auto* s = set.Find(OlePropertySet::kSummaryInformation))
            for (auto& p : s->properties)
                if (p.id == OlePropertySet::kTitle && p.value)
                    if (auto* text = std::get_if<std::string>(&*p.value)) file.title = *text;
    }
    auto document = ReadStream(*gsf, ole.get(), kDocumentSummaryStream, kMaxPropertyStream, path, &found);
    if (found) {
        auto set = parse(document, kDocumentSummaryStream);
        if (auto* s = set.Find(OlePropertySet::kUserDefinedProperties))
            for (auto& p : s->properties)
                if (!p.name.empty() && p.value) file.properties.push_back({p.name, *p.value});
    }
    if (withSheet) {
        auto sheet = ReadStream(*gsf, ole.get(), kSheetStream, kMaxSheetStream, path, &found);
        file.sheet.assign(sheet.begin(), sheet.end());
    }
    // A file read whole, what the library said while reading it (a warning
    // about a block it could do without) is no concern of the reader's.
    GsfLibrary::TakeMessages();
    return file;
}

void TemplateFile::Write(const std::string& path) const {
    const GsfLibrary* gsf = GsfLibrary::Get();
    if (!gsf)
        throw VbError(vberr::kPathFileAccess,
                      "Cannot write the template file '" + path + "': " + GsfLibrary::Failure());
    OlePropertySet summary;
    OlePropertySet::Section titleSection{OlePropertySet::kSummaryInformation, {}};
    titleSection.properties.push_back({OlePropertySet::kTitle, "", title});
    summary.sections.push_back(titleSection);

    OlePropertySet document;
    document.sections.push_back({OlePropertySet::kDocumentSummaryInformation, {}});
    OlePropertySet::Section custom{OlePropertySet::kUserDefinedProperties, {}};
    std::uint32_t id = 2;  // 0 and 1 are the dictionary and the code page
    for (auto& p : properties) custom.properties.push_back({id++, p.name, p.value});
    document.sections.push_back(custom);

    auto summaryBytes = summary.Serialize();
    auto documentBytes = document.Serialize();
    GsfLibrary::TakeMessages();

    std::string temp = path + ".tmp" + std::to_string(::getpid());
    bool ok = false;
    {
        GError* error = nullptr;
        GPtr<GsfOutput> sink(gsf->gsf_output_stdio_new(temp.c_str(), &error));
        if (error) gsf->g_clear_error(&error);
        if (sink) {
            GPtr<GsfOutfile> ole(gsf->gsf_outfile_msole_new(sink.get()));
            try {
                WriteStream(*gsf, ole.get(), kSummaryStream, summaryBytes.data(), summaryBytes.size());
                WriteStream(*gsf, ole.get(), kDocumentSummaryStream, documentBytes.data(), documentBytes.size());
                WriteStream(*gsf, ole.get(), kSheetStream, sheet.data(), sheet.size());
                // Closing the compound file closes its sink too.
                // A compound file is an output (its first member); the checked
                // cast macro would need GLib's type system linked in.
                ok = gsf->gsf_output_close(reinterpret_cast<GsfOutput*>(ole.get()));
                if (ok && !gsf->gsf_output_is_closed(sink.get())) ok = gsf->gsf_output_close(sink.get());
            } catch (const VbError&) {
                ok = false;
            }
        }
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path, ec);
    const std::string said = GsfLibrary::TakeMessages();
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        throw VbError(vberr::kPathFileAccess,
                      "Cannot write the template file '" + path + "'" + (said.empty() ? "" : ": " + said));
    }
}

}  // namespace quillfen::standin
