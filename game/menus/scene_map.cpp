#include "game/menus/scene_map.hpp"

namespace game::scenes {

std::optional<int> for_level(std::int32_t level) {
    switch (level) {
        case 1: return 2;
        case 2: return 4;
        case 3: return 5;
        case 4: return 6;
        case 5: return 7;
        case 6: return 8;
        default: return std::nullopt;
    }
}

}  // namespace game::scenes
