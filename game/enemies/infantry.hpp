#pragma once
#include "platform/core/component.hpp"

namespace game {

// Infantry enemies: one behaviour, members differing in their wake-up flag and walk distance.
template <class Member>
class InfantryEnemy : public platform::Component {
public:
    static inline bool activa = false;
};

class enemy1 : public InfantryEnemy<enemy1> { public: static constexpr float walk_distance = 20.0f; };
class enemy3 : public InfantryEnemy<enemy3> { public: static constexpr float walk_distance = 25.0f; };
class enemy4 : public InfantryEnemy<enemy4> { public: static constexpr float walk_distance = 30.0f; };
class enemy5 : public InfantryEnemy<enemy5> { public: static constexpr float walk_distance = 30.0f; };
class enemy6 : public InfantryEnemy<enemy6> { public: static constexpr float walk_distance = 30.0f; };
class enemy7 : public InfantryEnemy<enemy7> { public: static constexpr float walk_distance = 30.0f; };

}  // namespace game
