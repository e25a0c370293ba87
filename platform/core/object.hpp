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

// Told whenever the transform of an object it watches changes (the object's own setters):
// the collision world keeps each watched collider's bounds up to date this way, so that its
// step does not have to read every object again. An engine has at most one.
class TransformWatcher {
  public:
    virtual void transform_changed(Object& object) = 0;
    // Only the position changed (the watched objects have no parent): most moves are these.
    // `position` is the object's new local position, where the object keeps it: passed by
    // value, it would be copied through the stack in WebAssembly (whose calls pass such a
    // value in memory), and read back whole just after its parts were written, which stalls.
    virtual void position_changed(Object& object, const Vec3& position) = 0;
    // What sort of watcher this is: the address its sort gave when it was made, so that the
    // code of that sort can tell its own watchers without a dynamic_cast.
    const void* kind() const { return kind_; }
    // Asks the memory for what transform_changed will read for the object of this key: the
    // watcher's entry of that key, in the array it names with watch_slots(). Not virtual, as
    // the update pass asks for every object it updates.
    void fetch_ahead(std::int32_t key) const {
        if (slots_) __builtin_prefetch(entry(key), 1);
    }
    // The same entry's first byte, read.
    unsigned char touch(std::int32_t key) const {
        return slots_ ? static_cast<unsigned char>(*entry(key)) : 0;
    }

  protected:
    explicit TransformWatcher(const void* kind) : kind_(kind) {}
    ~TransformWatcher() = default;
    // Where the entries by key begin (again whenever they move), and the size of one.
    void watch_slots(const void* slots, std::size_t slot_bytes) {
        slots_ = static_cast<const char*>(slots);
        slot_bytes_ = slot_bytes;
    }

  private:
    const char* entry(std::int32_t key) const {
        return slots_ + static_cast<std::size_t>(key) * slot_bytes_;
    }
    const void* kind_;
    const char* slots_ = nullptr;
    std::size_t slot_bytes_ = 0;
};

// An object's components in the order the scene gives them: the count, then the components,
// in one piece from the pool (nothing at all for an object without components), so that the
// object keeps a single pointer for them. Set once, when the object is made.
class ComponentList {
  public:
    ComponentList() = default;
    ~ComponentList() { clear(); }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;

    // Takes every component of `list`, which is left empty; the list held before is dropped.
    void adopt(std::vector<std::unique_ptr<Component>>& list);
    // Destroys the components and hands the piece back to the pool.
    void clear();
    std::span<const std::unique_ptr<Component>> view() const {
        if (!block_) return {};
        return {items(), block_->count};
    }

  private:
    struct Header {
        std::size_t count;
    };
    // The components follow the header in the same piece, aligned as the header is.
    static_assert(sizeof(Header) == sizeof(std::unique_ptr<Component>) &&
                  alignof(Header) >= alignof(std::unique_ptr<Component>));
    std::unique_ptr<Component>* items() const {
        return reinterpret_cast<std::unique_ptr<Component>*>(block_ + 1);
    }
    static std::size_t piece_bytes(std::size_t count) {
        return sizeof(Header) + count * sizeof(std::unique_ptr<Component>);
    }
    Header* block_ = nullptr;
};

// A scene object: a name, an active flag, a transform in its parent's space and components.
// Ids are unique for the whole run and grow in creation order.
class Object {
  public:
    Object(Engine& engine, ObjectId id, std::string name);
    // `name`: the number of a name the engine keeps already.
    Object(Engine& engine, ObjectId id, std::uint32_t name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }

    ObjectId id() const { return id_; }
    const std::string& name() const;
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
    void set_local_position(Vec3 p) {
        local_position_ = p;
        moved();
    }
    void set_local_rotation(Quat q) {
        local_rotation_ = q;
        changed();
    }
    void set_local_scale(Vec3 s) {
        local_scale_ = s;
        changed();
    }

    // An object without a parent (most of them: shots, enemies) answers from its own fields.
    Vec3 world_position() const { return parent_ ? parented_world_position() : local_position_; }
    Quat world_rotation() const { return parent_ ? parented_world_rotation() : local_rotation_; }
    Vec3 world_scale() const { return parent_ ? parented_world_scale() : local_scale_; }
    // Most moves (shots, enemies) have no parent: their local position is set in place, here
    // where the caller sees it. A call that takes a position by value copies it through memory
    // in WebAssembly, and reads it back whole just after its parts were written, which stalls;
    // the way with the parent's vector work is a function of its own for the same reason.
    void set_world_position(Vec3 p) {
        if (parent_)
            set_parented_world_position(p);
        else
            set_local_position(p);
    }
    void set_world_rotation(Quat q);
    Vec3 forward() const { return rotate(world_rotation(), kWorldForward); }
    Vec3 up() const { return rotate(world_rotation(), kWorldUp); }
    Vec3 right() const { return rotate(world_rotation(), kWorldRight); }
    // Turn about one of the object's own axes (local x, y or z), composed after its rotation.
    void rotate_local(Vec3 local_axis, float degrees);

    // In the order the scene gives them.
    std::span<const std::unique_ptr<Component>> components() const { return components_.view(); }
    template <class T>
    T* get_component() const {
        for (const auto& c : components())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* get_component(const std::type_info& type) const;

    // The key the engine's transform watcher keeps for this object, -1 while it watches it
    // not: every change of the object's transform then tells the watcher. Objects with a
    // parent are not watched (their parents' moves move them too).
    std::int32_t watch_key() const { return watch_key_; }
    void set_watch_key(std::int32_t key) { watch_key_ = key; }

  private:
    friend class Engine;
    friend class SceneBuilder;
    Vec3 parented_world_position() const;
    Quat parented_world_rotation() const;
    Vec3 parented_world_scale() const;
    [[gnu::noinline]] void set_parented_world_position(Vec3 p);
    void changed() {
        if (watch_key_ >= 0) tell_watcher();
    }
    // A change of the position alone (the new one is in local_position_).
    void moved() {
        if (watch_key_ >= 0) tell_watcher_moved();
    }
    void tell_watcher();
    void tell_watcher_moved();
    // What a mover reads and writes every frame comes first, in the first kHotBytes bytes,
    // so that it can be fetched ahead and mostly lies on one cache line: whether the object
    // has a parent, its engine (scripts ask for it), its position and the key its watcher
    // keeps. The rest of the transform and the flags follow on the same 64 bytes.
    Object* parent_ = nullptr;
    Engine* engine_;
    Vec3 local_position_{0.0f};
    std::int32_t watch_key_ = -1;  // read by every transform setter
    Quat local_rotation_ = identity_rotation();
    Vec3 local_scale_{1.0f};
    bool active_ = true;
    bool removed_ = false;
    bool referenced_ = false;  // a field of another object points at it
    bool kept_ = false;        // removed, but kept in memory until the scene is left
    ComponentList components_;
    void adopt_components(std::vector<std::unique_ptr<Component>>& list) {
        components_.adopt(list);
    }
    ObjectId id_;
    std::uint32_t name_;  // the engine keeps one copy of every name; this is its number
    // Most objects have no children: the list is made with the first one.
    std::unique_ptr<std::vector<Object*>> children_;
    static const std::vector<Object*>& no_children();

  public:
    static constexpr std::size_t kHotBytes = 32;
};

inline Engine& Component::engine() const { return object_->engine(); }

// The parent, the engine, the position and the watch key fit in the first kHotBytes; the rest
// of the transform and the flags in the first 64; with the components, the id, the name and
// the children an object is 88 bytes (64-bit builds).
static_assert(sizeof(ComponentList) == sizeof(void*));
static_assert(sizeof(void*) != 8 || sizeof(Object) == 88);

}  // namespace platform
