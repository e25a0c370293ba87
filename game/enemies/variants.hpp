#pragma once
#include "platform/core/component.hpp"

namespace game {

// Faster enemy soldiers without animator: members differ in their flag and shot cooldown.
template <class Member>
class VariantEnemy : public platform::Component {
public:
    static inline bool activa = false;
};

class enemy2 : public VariantEnemy<enemy2> { public: static constexpr float cooldown = 2.0f; };
class enemy10 : public VariantEnemy<enemy10> { public: static constexpr float cooldown = 1.0f; };
class Denemy2 : public VariantEnemy<Denemy2> { public: static constexpr float cooldown = 2.0f; };
class Denemy3 : public VariantEnemy<Denemy3> { public: static constexpr float cooldown = 2.0f; };
class Denemy4 : public VariantEnemy<Denemy4> { public: static constexpr float cooldown = 2.0f; };
class Denemy5 : public VariantEnemy<Denemy5> { public: static constexpr float cooldown = 2.0f; };
class Denemy6 : public VariantEnemy<Denemy6> { public: static constexpr float cooldown = 2.0f; };
class Denemy7 : public VariantEnemy<Denemy7> { public: static constexpr float cooldown = 2.0f; };
class Denemy8 : public VariantEnemy<Denemy8> { public: static constexpr float cooldown = 2.0f; };

}  // namespace game
