#pragma once
#include <cstddef>
#include <new>
#include <string>

#include "platform/core/pool.hpp"

namespace platform {

class Engine;
class Object;
struct ComponentType;

// Where a component's on_update runs in the frame's update pass. A type that follows what
// the others move in the same frame (a camera keeping to the player) declares
//   static constexpr platform::UpdatePhase update_phase = platform::UpdatePhase::follow;
// and updates after every `normal` one, so what it shows is never a frame behind.
enum class UpdatePhase : unsigned char { normal, follow };

// Base of every script and platform component. The engine calls the hooks below; a
// component overrides the ones it needs.
class Component {
  public:
    virtual ~Component() = default;

    // Components live in the engine's pools (platform/core/pool.hpp); deleting one through a
    // Component pointer hands back the size of its own type.
    static void* operator new(std::size_t size) { return pool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { pool::release(p, size); }
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t, std::align_val_t align) noexcept {
        ::operator delete(p, align);
    }

    // Refuses what the fields cannot mean (a negative radius, an unknown layer...) by throwing
    // FieldFault (platform/core/load_error.hpp). Runs right after the fields are set, before
    // on_create, and when a scene loads on a trial copy of every object and template it can
    // build, so a fault stops the load before anything runs. Reads the fields only.
    virtual void check() const {}
    // Once, right after every object of the scene (or the spawned template) has its fields set.
    virtual void on_create() {}
    // Each time the component becomes active, the first time right after on_create.
    virtual void on_enable() {}
    // Once, at the start of the first frame in which the component is updated.
    virtual void on_start() {}
    // Once per logic frame while enabled.
    virtual void on_update() {}
    // Once per frame in the GUI pass, after the collision step.
    virtual void on_gui() {}
    // Each time the component stops being active, also right before its object is removed.
    virtual void on_disable() {}
    // In the collision step, when a solid contact of this object with `other` begins.
    virtual void on_collision_begin(Object& /*other*/) {}
    // In the collision step, when this object begins to overlap the trigger `other`
    // (or `other` begins to overlap this trigger).
    virtual void on_trigger_enter(Object& /*other*/) {}

    Object& object() const { return *object_; }
    // Defined with Object (platform/core/object.hpp): scripts ask for it every frame.
    inline Engine& engine() const;
    const ComponentType& type() const { return *type_; }

  private:
    friend class Engine;
    friend class SceneBuilder;
    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool created_ = false;
    bool enabled_ = false;
    bool started_ = false;
    // Enabled, started, and its object not removed and active with all its parents: whether
    // the update pass calls on_update. The engine keeps it so wherever any of those changes,
    // so the pass reads this component alone before the call, not its object and parents.
    bool runs_ = false;
};

}  // namespace platform
