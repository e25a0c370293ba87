#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace platform {

using ObjectId = std::uint32_t;

// A scene object: a name, an active flag, a transform in its parent's space and components.
// Ids are unique for the whole run and grow in creation order.
class Object {
public:
    Object(Engine& engine, ObjectId id, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    ObjectId id() const { return id_; }
    const std::string& name() const { return *name_; }
    Engine& engine() const { return *engine_; }

    // Active flag of the object itself; an object updates only while it and all its parents
    // are active. Hiding and showing an object is setting this flag.
    bool active_self() const { return active_; }
    bool active_in_hierarchy() const;
    void set_active(bool active);

    // True from the moment the object is removed; it then gets no callbacks and is in no query.
    bool removed() const { return removed_; }

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_ ? *children_ : no_children(); }

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const { return local_rotation_; }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    void set_local_rotation(Quat q) { local_rotation_ = q; }
    void set_local_scale(Vec3 s) { local_scale_ = s; }

    // An object without a parent (most of them: shots, enemies) answers from its own fields.
    Vec3 world_position() const { return parent_ ? parented_world_position() : local_position_; }
    Quat world_rotation() const { return parent_ ? parented_world_rotation() : local_rotation_; }
    Vec3 world_scale() const { return parent_ ? parented_world_scale() : local_scale_; }
    void set_world_position(Vec3 p);
    void set_world_rotation(Quat q);
    Vec3 forward() const { return rotate(world_rotation(), kWorldForward); }
    Vec3 up() const { return rotate(world_rotation(), kWorldUp); }
    Vec3 right() const { return rotate(world_rotation(), kWorldRight); }
    // Turn about one of the object's own axes (local x, y or z), composed after its rotation.
    void rotate_local(Vec3 local_axis, float degrees);

    // In the order the scene gives them.
    std::span<const std::unique_ptr<Component>> components() const {
        if (!components_) return {};
        return {reinterpret_cast<const std::unique_ptr<Component>*>(components_ + 1), *components_};
    }
    template <class T>
    T* get_component() const {
        for (const auto& c : components())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* get_component(const std::type_info& type) const;

private:
    friend class Engine;
    friend class SceneBuilder;
    Vec3 parented_world_position() const;
    Quat parented_world_rotation() const;
    Vec3 parented_world_scale() const;
    // What every frame reads (the update pass, the collision step) comes first, in the
    // first kHotBytes bytes, so that it can be fetched ahead.
    Object* parent_ = nullptr;
    // The component list: its length, then the components, in one piece from the pool (none
    // for an object without components). Set once, when the object is made.
    std::size_t* components_ = nullptr;
    void adopt_components(std::vector<std::unique_ptr<Component>>& list);
    Engine* engine_;
    Vec3 local_position_{0.0f};
    Quat local_rotation_ = identity_rotation();
    Vec3 local_scale_{1.0f};
    bool active_ = true;
    bool removed_ = false;
    ObjectId id_;
    const std::string* name_;  // the engine keeps one copy of every name
    // Most objects have no children: the list is made with the first one.
    std::unique_ptr<std::vector<Object*>> children_;
    static const std::vector<Object*>& no_children();

public:
    static constexpr std::size_t kHotBytes = 72;
};

}  // namespace platform
