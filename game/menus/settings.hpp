#pragma once
// The game's own settings, assets/settings/game.json.
#include <filesystem>
#include <string>

namespace game::settings {

// "privacy_url": the address "Privacy Policy" opens unless a start menu carries its own.
// A missing file, a missing key or a value that is not a non-empty text is a SceneError
// naming the file and the key. Read once (and again once the file has changed).
std::string privacy_url(const std::filesystem::path& assets_dir);

}  // namespace game::settings
