/*
 * Transforms are stored in the parent's space, and world values are worked out on request by
 * climbing the parent chain, so a parent's move needs no update of its children. World setters
 * convert to the local value, store it and only then tell the watcher, which may read the object
 * during the call. Components live in one pool piece that adopt() fills and clear() empties.
 */
#include "platform/core/object.hpp"

#include <cstddef>
#include <new>

#include "platform/core/engine.hpp"

namespace platform {

Object::Object(Engine& engine, ObjectId id, std::string name)
    : Object(engine, id, engine.shared_name(std::move(name))) {}

Object::Object(Engine& engine, ObjectId id, std::uint32_t name)
    : engine_(&engine), id_(id), name_(name) {
    // In 64-bit builds the parent takes 8 bytes, the engine 8, the position 12 and the key 4:
    // exactly 32. Rotation (16) and scale (12) lead to 60, and the four flags fill the line to 64.
    static_assert(offsetof(Object, watch_key_) + sizeof(watch_key_) <= kHotBytes);
    static_assert(sizeof(void*) != 8 || offsetof(Object, kept_) < 64);
}

// The components go first, before the children list, as they always have.
Object::~Object() { components_.clear(); }

void ComponentList::adopt(std::vector<std::unique_ptr<Component>>& list) {
    clear();
    if (list.empty()) return;
    // Three components take 8 + 3 * 8 = 32 bytes in a 64-bit build. The memory is raw, hence the
    // placement new below.
    block_ = static_cast<Header*>(pool::allocate(piece_bytes(list.size())));
    block_->count = list.size();
    std::unique_ptr<Component>* slots = items();
    for (std::size_t i = 0; i < list.size(); ++i)
        new (&slots[i]) std::unique_ptr<Component>(std::move(list[i]));
    list.clear();
}

void ComponentList::clear() {
    if (!block_) return;
    std::unique_ptr<Component>* slots = items();
    const std::size_t count = block_->count;
    for (std::size_t i = 0; i < count; ++i) slots[i].~unique_ptr();
    // The pool picks the free list by size, so this must be the size adopt() asked for; the count
    // is copied out first because it lies in the piece itself.
    pool::release(block_, piece_bytes(count));
    block_ = nullptr;
}

const std::string& Object::name() const { return engine_->name_of(name_); }

void Object::tell_watcher() {
    if (TransformWatcher* watcher = engine_->transform_watcher()) watcher->transform_changed(*this);
}

void Object::tell_watcher_moved() {
    if (TransformWatcher* watcher = engine_->transform_watcher())
        watcher->position_changed(*this, local_position_);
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

Quat Object::parented_world_rotation() const { return parent_->world_rotation() * local_rotation_; }

Vec3 Object::parented_world_scale() const { return parent_->world_scale() * local_scale_; }

// Undoes parented_world_position() in reverse order: offset, rotation, then scale. With an
// unrotated parent at x = 10 and scale 2, a world x of 14 gives 4, then a local x of 2. No
// component of the parent's scale may be zero.
void Object::set_parented_world_position(Vec3 p) {
    const Vec3 in_parent =
        rotate(glm::inverse(parent_->world_rotation()), p - parent_->world_position());
    local_position_ = in_parent / parent_->world_scale();
    moved();
}

void Object::set_world_rotation(Quat q) {
    local_rotation_ = parent_ ? glm::inverse(parent_->world_rotation()) * q : q;
    changed();
}

void Object::rotate_local(Vec3 local_axis, float degrees) {
    local_rotation_ = local_rotation_ * angle_axis_degrees(degrees, local_axis);
    changed();
}

Component* Object::get_component(const std::type_info& type) const {
    for (const auto& c : components()) {
        const Component& component = *c;
        // Matches the exact class only, whereas the template get_component() also accepts classes
        // derived from the one asked for.
        if (typeid(component) == type) return c.get();
    }
    return nullptr;
}

}  // namespace platform
