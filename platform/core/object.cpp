#include "platform/core/object.hpp"

#include <cstddef>
#include <new>

#include "platform/core/engine.hpp"

namespace platform {

Engine& Component::engine() const { return object_->engine(); }

Object::Object(Engine& engine, ObjectId id, std::string name)
    : engine_(&engine), id_(id), name_(&engine.shared_name(std::move(name))) {
    static_assert(offsetof(Object, id_) + sizeof(ObjectId) <= kHotBytes);
}

Object::~Object() {
    if (!components_) return;
    auto* list = reinterpret_cast<std::unique_ptr<Component>*>(components_ + 1);
    const std::size_t count = *components_;
    for (std::size_t i = 0; i < count; ++i) list[i].~unique_ptr();
    pool::release(components_, sizeof(std::size_t) * (count + 1));
}

void Object::adopt_components(std::vector<std::unique_ptr<Component>>& list) {
    static_assert(sizeof(std::unique_ptr<Component>) == sizeof(std::size_t));
    if (list.empty()) return;
    components_ = static_cast<std::size_t*>(pool::allocate(sizeof(std::size_t) * (list.size() + 1)));
    *components_ = list.size();
    auto* slots = reinterpret_cast<std::unique_ptr<Component>*>(components_ + 1);
    for (std::size_t i = 0; i < list.size(); ++i) new (&slots[i]) std::unique_ptr<Component>(std::move(list[i]));
    list.clear();
}

const std::vector<Object*>& Object::no_children() {
    static const std::vector<Object*> none;
    return none;
}

bool Object::active_in_hierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void Object::set_active(bool active) { engine_->set_active(*this, active); }

Vec3 Object::parented_world_position() const {
    return parent_->world_position() +
           rotate(parent_->world_rotation(), parent_->world_scale() * local_position_);
}

Quat Object::parented_world_rotation() const {
    return parent_->world_rotation() * local_rotation_;
}

Vec3 Object::parented_world_scale() const { return parent_->world_scale() * local_scale_; }

void Object::set_world_position(Vec3 p) {
    if (!parent_) {
        local_position_ = p;
        return;
    }
    const Vec3 in_parent = rotate(glm::inverse(parent_->world_rotation()), p - parent_->world_position());
    local_position_ = in_parent / parent_->world_scale();
}

void Object::set_world_rotation(Quat q) {
    local_rotation_ = parent_ ? glm::inverse(parent_->world_rotation()) * q : q;
}

void Object::rotate_local(Vec3 local_axis, float degrees) {
    local_rotation_ = local_rotation_ * angle_axis_degrees(degrees, local_axis);
}

Component* Object::get_component(const std::type_info& type) const {
    for (const auto& c : components())
        if (typeid(*c) == type) return c.get();
    return nullptr;
}

}  // namespace platform
