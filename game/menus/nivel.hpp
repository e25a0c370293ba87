#pragma once
#include <cstdint>
#include <string>

#include "platform/core/component.hpp"

namespace game {

// The level menu.
class nivel : public platform::Component {
public:
    static inline std::string cadena;  // the level label's text
    static inline std::int32_t level = 1;
};

}  // namespace game
