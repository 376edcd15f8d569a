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

std::vector<std::uint8_t> ReadStream(const GsfLibrary& gsf, GsfInfile* ole, const char* name, gsf_off_t limit,
                                     const std::string& path, bool* found) {
    GPtr<GsfInput> in(gsf.gsf_infile_child_by_name(ole, name));
    *found = in != nullptr;
    if (!in) return {};
    gsf_off_t size = gsf.gsf_input_size(in.get());
    if (size < 0 || size > limit) Unreadable(path);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && !gsf.gsf_input_read(in.get(), static_cast<std::size_t>(size), bytes.data())) Unreadable(path);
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

    GError* error = nullptr;
    GPtr<GsfInput> input(gsf->gsf_input_stdio_new(path.c_str(), &error));
    if (error) gsf->g_clear_error(&error);
    if (!input) Unreadable(path);
    GPtr<GsfInfile> ole(gsf->gsf_infile_msole_new(input.get(), &error));
    if (error) gsf->g_clear_error(&error);
    if (!ole) Unreadable(path);

    TemplateFile file;
    bool found = false;
    try {
        auto summary = ReadStream(*gsf, ole.get(), kSummaryStream, kMaxPropertyStream, path, &found);
        if (found) {
            auto set = OlePropertySet::Parse(summary);
            if (auto* s = set.Find(OlePropertySet::kSummaryInformation))
                for (auto& p : s->properties)
                    if (p.id == OlePropertySet::kTitle && p.value)
                        if (auto* text = std::get_if<std::string>(&*p.value)) file.title = *text;
        }
        auto document = ReadStream(*gsf, ole.get(), kDocumentSummaryStream, kMaxPropertyStream, path, &found);
        if (found) {
            auto set = OlePropertySet::Parse(document);
            if (auto* s = set.Find(OlePropertySet::kUserDefinedProperties))
                for (auto& p : s->properties)
                    if (!p.name.empty() && p.value) file.properties.push_back({p.name, *p.value});
        }
    } catch (const VbError&) {
        Unreadable(path);
    }
    if (withSheet) {
        auto sheet = ReadStream(*gsf, ole.get(), kSheetStream, kMaxSheetStream, path, &found);
        file.sheet.assign(sheet.begin(), sheet.end());
    }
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
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        throw VbError(vberr::kPathFileAccess, "Cannot write the template file '" + path + "'");
    }
}

}  // namespace quillfen::standin
