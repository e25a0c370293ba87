#include "game/registry.hpp"

namespace game {

void register_game_components(platform::ComponentRegistry&) {}

const platform::ClassFieldRegistry& class_wide_state() {
    static const platform::ClassFieldRegistry fields = [] {
        platform::ClassFieldRegistry r;
        return r;
    }();
    return fields;
}

void restore_class_wide_state() { class_wide_state().restore_all(); }

}  // namespace game
