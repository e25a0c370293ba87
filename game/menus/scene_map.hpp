#pragma once
// Every scene the game loads, by build index.
#include <cstdint>
#include <optional>

namespace game::scenes {

inline constexpr int kStartMenu = 0;    // opened at launch
inline constexpr int kLevelMenu = 1;    // "Jugar" in the start and game-over menus; a loss
inline constexpr int kTurretRange = 3;  // never loaded by the game itself
inline constexpr int kGameOver = 8;     // a win, or level 6

// The scene "Jugar" in the level menu starts for a level: 1 → 2, 2 → 4 ... 6 → 8; nothing for
// any other level.
std::optional<int> for_level(std::int32_t level);

}  // namespace game::scenes
