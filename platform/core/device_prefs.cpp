/*
 * Keeps device settings as one JSON object, in a file or, in the browser, in local storage. load
 * gives a usable store even when nothing can be read, and the getters fall back to the caller's
 * default. Setters change memory alone; save writes to the device. Values set here are also kept
 * apart in changed_, so save can lay them over whatever the device holds by then.
 */
#include "platform/core/device_prefs.hpp"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform {
namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__
// The browser keeps the settings in the page's local storage, under the file's name as its key.
// Storage can be refused (private modes, quotas): then reads give nothing and writes say so.
// clang-format off
EM_JS(char*, prefs_storage_read, (const char* key), {
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v == null) return 0;
        // One byte more for the terminating zero. The buffer comes from malloc, and the caller has
        // to free it.
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    } catch (e) {
        return 0;
    }
});
// Gives 1 when stored and 0 when the browser throws, as no exception should reach the C++ caller.
EM_JS(int, prefs_storage_write, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on
#endif

fs::path DevicePrefs::default_file() {
#ifdef __EMSCRIPTEN__
    return "trinchera.prefs";
#else
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME");
        config && *config && fs::path(config).is_absolute())
        return fs::path(config) / "trinchera" / "prefs.json";
    if (const char* home = std::getenv("HOME"); home && *home && fs::path(home).is_absolute())
        return fs::path(home) / ".config" / "trinchera" / "prefs.json";
    // An empty path means there is no place for the file: load then gives an empty store and save
    // refuses.
    return {};
#endif
}

DevicePrefs DevicePrefs::load(const fs::path& file, std::ostream& warnings) {
    DevicePrefs prefs;
    // Set before any early return, so a store that fell back to the defaults can still be saved.
    prefs.file_ = file;
    if (file.empty()) return prefs;
    std::string text;
#ifdef __EMSCRIPTEN__
    char* stored = prefs_storage_read(file.string().c_str());
    if (!stored) return prefs;
    text = stored;
    std::free(stored);
#else
    std::error_code ec;
    // With the error code this does not throw. A missing file is the normal first run and brings
    // no warning.
    if (!fs::exists(file, ec)) return prefs;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Catches a file that could not be opened. An empty file passes here and is turned down by the
    // parser below.
    if (!in) {
        warnings << "trinchera: cannot read the device settings " << file.string()
                 << "; using the defaults\n";
        return prefs;
    }
    text = buffer.str();
#endif
    // The false turns parse exceptions off; broken text comes back as a discarded value.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        warnings << "trinchera: the device settings " << file.string()
                 << " are not a JSON object; using the defaults (the file is kept until the next "
                    "save)\n";
        return prefs;
    }
    prefs.values_ = std::move(parsed);
    return prefs;
}

// A value of another type counts as missing: the text "true" gives the fallback. The other getters
// do the same for their types.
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

// Written twice: values_ serves the getters, changed_ tells save which keys this store chose
// itself.
void DevicePrefs::set_bool(std::string_view key, bool value) {
    values_[std::string(key)] = changed_[std::string(key)] = value;
}

void DevicePrefs::set_number(std::string_view key, double value) {
    // JSON has no infinities or NaN: such a value is not kept.
    if (std::isfinite(value)) values_[std::string(key)] = changed_[std::string(key)] = value;
}

void DevicePrefs::set_string(std::string_view key, std::string_view value) {
    values_[std::string(key)] = changed_[std::string(key)] = std::string(value);
}

bool DevicePrefs::save(std::ostream& warnings) const {
    if (file_.empty()) {
        warnings << "trinchera: no place to keep the device settings (neither XDG_CONFIG_HOME nor "
                    "HOME is set)\n";
        return false;
    }
    // What the device holds now (another store may have written since this one loaded), with
    // this store's own choices over it; a broken file gives way to this store's values.
    std::ostringstream ignored;
    // Example: this store loaded a=1, b=1 and then set a=3, while another wrote b=2. The result is
    // a=3, b=2; writing values_ alone would bring back b=1.
    nlohmann::json merged = load(file_, ignored).values_;
    if (merged.empty()) merged = values_;
    merged.update(changed_);
    const std::string text = merged.dump(1) + "\n";
#ifdef __EMSCRIPTEN__
    if (!prefs_storage_write(file_.string().c_str(), text.c_str())) {
        warnings << "trinchera: the browser refused to keep the device settings\n";
        return false;
    }
    return true;
#else
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        warnings << "trinchera: cannot make the folder " << file_.parent_path().string()
                 << " for the device settings: " << ec.message() << "\n";
        return false;
    }
    // The text goes to a neighbour in the same folder first and is then renamed over the real
    // file, so a failed write leaves the old settings in place.
    fs::path temporary = file_;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed explicitly so that a write error, such as a full disk, shows before the rename.
        if (!out.flush()) {
            warnings << "trinchera: cannot write the device settings " << temporary.string()
                     << "\n";
            out.close();
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, file_, ec);
    if (ec) {
        warnings << "trinchera: cannot replace the device settings " << file_.string() << ": "
                 << ec.message() << "\n";
        fs::remove(temporary, ec);
        return false;
    }
    return true;
#endif
}

}  // namespace platform
