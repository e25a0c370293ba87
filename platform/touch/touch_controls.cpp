#include "platform/touch/touch_controls.hpp"

#include "platform/core/engine.hpp"

namespace platform {
void TouchControls::describe(FieldList<TouchControls>&) {}
void TouchControls::on_enable() {}
void TouchControls::on_disable() {}
Thumbstick* TouchControls::find_thumbstick(std::string_view) const { return nullptr; }
TouchButton* TouchControls::find_button(std::string_view) const { return nullptr; }
void TouchControls::remove_handlers(const void*) {}
void TouchControls::handle_pointer(const PointerEvent&, int, int, float) {}
void TouchControls::release_all() {}
Rect TouchControl::screen_rect(int, int, float) const { return {}; }
void Thumbstick::add_stick_down(const void*, StickHandler) {}
void Thumbstick::add_stick_up(const void*, StickHandler) {}
std::string validate_touch_controls(const nlohmann::json&) { return {}; }
void register_touch_components(ComponentRegistry& registry) { registry.add<TouchControls>("TouchControls"); }
void install_touch_system(Engine&) {}
}  // namespace platform
