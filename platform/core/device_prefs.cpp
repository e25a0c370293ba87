#include "platform/core/device_prefs.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

#ifdef __EMSCRIPTEN__
// The page's local storage, under the file's name as its key.
std::string read_text(const fs::path& key, bool& found) {
    // Its length first (-1: no such item), then the text into a buffer of ours.
    const int length = EM_ASM_INT(
        {
            var v = null;
            try { v = window.localStorage.getItem(UTF8ToString($0)); } catch (e) {}
            return v === null ? -1 : lengthBytesUTF8(v);
        },
        key.c_str());
    found = length >= 0;
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    EM_ASM(
        {
            var v = null;
            try { v = window.localStorage.getItem(UTF8ToString($0)); } catch (e) {}
            stringToUTF8(v === null ? "" : v, $1, $2);
        },
        key.c_str(), text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
bool write_text(const fs::path& key, const std::string& text, std::string& problem) {
    const int ok = EM_ASM_INT(
        {
            try {
                window.localStorage.setItem(UTF8ToString($0), UTF8ToString($1));
                return 1;
            } catch (e) {
                return 0;
            }
        },
        key.c_str(), text.c_str());
    if (!ok) problem = "the browser keeps no local storage for this page";
    return ok != 0;
}
#else
std::string read_text(const fs::path& file, bool& found) {
    std::ifstream in(file, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
bool write_text(const fs::path& file, const std::string& text, std::string& problem) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    const fs::path temporary = file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            problem = "cannot write " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, file, ec);
    if (ec) problem = "cannot replace " + file.string() + ": " + ec.message();
    return !ec;
}
#endif

}  // namespace

fs::path DevicePrefs::default_file() {
#ifdef __EMSCRIPTEN__
    return "trinchera.prefs";
#else
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && *config && fs::path(config).is_absolute())
        return fs::path(config) / "trinchera" / "prefs.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".config" / "trinchera" / "prefs.json";
    return {};
#endif
}

DevicePrefs DevicePrefs::load(const fs::path& file, std::ostream& warnings) {
    DevicePrefs prefs;
    prefs.file_ = file;
    if (file.empty()) return prefs;
    bool found = false;
    const std::string text = read_text(file, found);
    if (!found) return prefs;
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        warnings << "trinchera: the device settings in " << file.string()
                 << " are not a JSON object; the defaults apply until the next save\n";
        return prefs;
    }
    prefs.values_ = std::move(parsed);
    return prefs;
}

bool DevicePrefs::get_bool(std::string_view key, bool fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_boolean() ? it->get<bool>() : fallback;
}
double DevicePrefs::get_number(std::string_view key, double fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_number() ? it->get<double>() : fallback;
}
std::string DevicePrefs::get_string(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    return it != values_.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}
void DevicePrefs::set_bool(std::string_view key, bool value) { values_[std::string(key)] = value; }
void DevicePrefs::set_number(std::string_view key, double value) {
    values_[std::string(key)] = value;
}
void DevicePrefs::set_string(std::string_view key, std::string_view value) {
    values_[std::string(key)] = std::string(value);
}

bool DevicePrefs::save(std::ostream& warnings) const {
    if (file_.empty()) {
        warnings << "trinchera: no place to keep the device settings ($XDG_CONFIG_HOME and $HOME "
                    "are unset)\n";
        return false;
    }
    std::string problem;
    if (write_text(file_, values_.dump(2) + "\n", problem)) return true;
    warnings << "trinchera: the device settings are not kept: " << problem << "\n";
    return false;
}

}  // namespace platform
