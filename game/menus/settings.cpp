#include "game/menus/settings.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/core/scene_file.hpp"

namespace game::settings {

namespace {

std::string read_privacy_url(const std::filesystem::path& file) {
    const nlohmann::json root =
        platform::parse_json_text(platform::read_text_file(file), file.string());
    const std::string source = platform::file_shown(file.string());
    if (!root.is_object())
        throw platform::SceneError(source + ": the settings must be a JSON object");
    for (const auto& [key, value] : root.items())
        if (key != "privacy_url")
            throw platform::SceneError(source + ": unknown setting " + platform::quote(key) +
                                       " (expected privacy_url)");
    auto it = root.find("privacy_url");
    if (it == root.end()) throw platform::SceneError(source + ": \"privacy_url\" is missing");
    if (!it->is_string() || it->get<std::string>().empty())
        throw platform::SceneError(source + ": \"privacy_url\" must be a non-empty text, got " +
                                   platform::shown(*it));
    return it->get<std::string>();
}

// A file as it was when read: a file rewritten since (another size or time) is read again.
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stamp_of(const std::filesystem::path& file) {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    stamp.time = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    return stamp;
}

}  // namespace

std::string privacy_url(const std::filesystem::path& assets_dir) {
    // Every start menu that loads asks for it: the file is read once, and again only once it
    // has changed. A faulty file is not kept: each ask reads it and refuses it again.
    struct Read {
        FileStamp stamp;
        std::string url;
    };
    static std::mutex mutex;
    static std::map<std::filesystem::path, Read> read;
    const std::filesystem::path file = assets_dir / "settings" / "game.json";
    const std::optional<FileStamp> stamp = stamp_of(file);
    const std::lock_guard lock(mutex);
    if (stamp) {
        const auto it = read.find(file);
        if (it != read.end() && it->second.stamp == *stamp) return it->second.url;
    }
    std::string url = read_privacy_url(file);
    if (stamp) read.insert_or_assign(file, Read{*stamp, url});
    return url;
}

}  // namespace game::settings
