#include "game/menus/scene_map.hpp"

namespace game::scenes {

std::optional<int> for_level(std::int32_t level) {
    // Levels 1 to 6 in order; index 3 is skipped, and level 6 shares index 8 with a win.
    constexpr int kLevelScenes[] = {2, 4, 5, 6, 7, 8};
    if (level < 1 || level > 6) return std::nullopt;
    return kLevelScenes[level - 1];
}

}  // namespace game::scenes
