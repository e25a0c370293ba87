#include "game/menus/settings.hpp"

#include "platform/core/scene_file.hpp"

namespace game::settings {

std::string privacy_url(const std::filesystem::path& assets_dir) {
    const std::filesystem::path file = assets_dir / "settings" / "game.json";
    const nlohmann::json root =
        platform::parse_json_text(platform::read_text_file(file), file.string());
    const std::string source = platform::escaped(file.string(), 300);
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

}  // namespace game::settings
