#include "standin/templates/GsfLibrary.h"

#include <atomic>
#include <string_view>
#include <utility>
#include <vector>

namespace quillfen::standin {

namespace {

// A damaged file can make libgsf say the same thing for every block it
// reads: the first few messages tell why, the rest are only counted.
constexpr size_t kMostKept = 3;
constexpr size_t kMostLength = 200;

struct Said {
    std::vector<std::string> first;
    size_t more = 0;
};
thread_local Said t_said;

void Keep(std::string_view domain, std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    if (text.empty()) return;
    if (t_said.first.size() >= kMostKept) {
        ++t_said.more;
        return;
    }
    std::string kept = domain.empty() ? std::string() : std::string(domain) + ": ";
    kept += text.substr(0, kMostLength);
    if (text.size() > kMostLength) kept += "...";
    // Several lines read as one message.
    for (char& c : kept)
        if (c == '\n' || c == '\r') c = ' ';
    t_said.first.push_back(std::move(kept));
}

std::string_view Field(const GLogField* fields, gsize count, std::string_view key) {
    for (gsize i = 0; i < count; ++i) {
        if (fields[i].key == nullptr || key != fields[i].key || fields[i].value == nullptr) continue;
        const auto* value = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string_view(value) : std::string_view(value, static_cast<size_t>(fields[i].length));
    }
    return {};
}

// GLib's own writer, for the message a process ends with; set before the
// writer below is installed.
std::atomic<decltype(&::g_log_writer_default)> g_fatalWriter{nullptr};

// Every message GLib logs, libgsf's included, comes here once installed.
GLogWriterOutput Writer(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if ((level & (G_LOG_FLAG_FATAL | G_LOG_LEVEL_ERROR)) != 0) return g_fatalWriter.load()(level, fields, count, data);
    // Debugging chatter tells no reader why a file could not be read.
    if ((level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) != 0) return G_LOG_WRITER_HANDLED;
    Keep(Field(fields, count, "GLIB_DOMAIN"), Field(fields, count, "MESSAGE"));
    return G_LOG_WRITER_HANDLED;
}

void Printed(const gchar* text) {
    if (text != nullptr) Keep("", text);
}

const LoadedLibrary<GsfLibrary>& Process() {
    // Initialised once, thread-safe; never unloaded, as GLib's types cannot be.
    static const char* const names[] = {QF_GSF_FUNCTIONS(QF_SHARED_LIBRARY_NAME)};
    static const auto loaded = LoadSharedLibrary<GsfLibrary>(QF_GSF_SONAME, names, [](GsfLibrary* table, auto next) {
        QF_GSF_FUNCTIONS(QF_SHARED_LIBRARY_SET)
        // Before anything can log; GLib takes a writer once a process.
        g_fatalWriter = table->g_log_writer_default;
        table->g_log_set_writer_func(Writer, nullptr, nullptr);
        table->g_set_print_handler(Printed);
        table->g_set_printerr_handler(Printed);
        table->gsf_init();
    });
    return loaded;
}

}  // namespace

const GsfLibrary* GsfLibrary::Get() { return Process().ok ? &Process().functions : nullptr; }

const std::string& GsfLibrary::Failure() { return Process().failure; }

std::string GsfLibrary::TakeMessages() {
    Said said = std::exchange(t_said, Said{});
    std::string out;
    for (const auto& m : said.first) out += (out.empty() ? "" : "; ") + m;
    if (said.more > 0) out += " (and " + std::to_string(said.more) + " more)";
    return out;
}

}  // namespace quillfen::standin
