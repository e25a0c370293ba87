#pragma once
// Kinematic collision: colliders, the collision world that reports contacts that begin, the
// character mover and the projectile effect. Nothing is simulated; objects move because
// scripts, the mover or a projectile effect move them.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/engine.hpp"

namespace platform {

class ComponentRegistry;

// A collider component. Scene fields:
//   "shape": "box" | "sphere" | "capsule" (upright, along the object's y)
//   "size": [x, y, z] (box), "radius", "height" (capsule: whole height), "center": [x, y, z]
//   "layer": a layer name of assets/settings/physics.json (default "default")
//   "trigger": true for a volume that reports entries and blocks nothing
class Collider : public Component {
public:
    static void describe(FieldList<Collider>& f);
    void on_enable() override;
    void on_disable() override;

    std::string shape = "box";
    Vec3 size{1.0f};
    float radius = 0.5f;
    float height = 2.0f;
    Vec3 center{0.0f};
    std::string layer = "default";
    bool trigger = false;
};

// Moves its object by a displacement with collisions, as a capsule that slides along the
// colliders of its blocking layers and never ends inside one. Also takes part in the
// collision step as a capsule collider of its own layer, so what it walks into is reported.
// Scene fields: "radius", "height", "center", "layer", "blocking_layers": ["ground", ...],
//   "step_offset", "skin_width".
class CharacterMover : public Component {
public:
    static void describe(FieldList<CharacterMover>& f);
    void on_enable() override;
    void on_disable() override;

    void move(Vec3 displacement);
    // Whether its latest move touched ground below it.
    bool touched_ground() const { return touched_ground_; }

    float radius = 0.4f;
    float height = 1.8f;
    Vec3 center{0.0f, 0.9f, 0.0f};
    std::string layer = "player";
    std::vector<std::string> blocking_layers{"default", "ground"};
    float skin_width = 0.02f;

private:
    friend class CollisionWorld;
    bool touched_ground_ = false;
};

// Carries a shot along its move vector. Scene fields: "speed" (units per second),
// "lifetime" (seconds), "impact" (template spawned where the shot stops), "stopped_by"
// (layer names whose colliders stop the shot).
class ProjectileEffect : public Component {
public:
    static void describe(FieldList<ProjectileEffect>& f);
    void on_update() override;

    void set_move_vector(Vec3 v) { move_vector_ = v; }
    Vec3 move_vector() const { return move_vector_; }

    float speed = 20.0f;
    float lifetime = 3.0f;
    const Template* impact = nullptr;
    std::vector<std::string> stopped_by;

private:
    friend class CollisionWorld;
    Vec3 move_vector_{0.0f};
    float age_ = 0.0f;
};

// The collision world: an engine system. Each frame after the updates it finds the pairs of
// colliders that began touching and calls collision-begin (trigger-enter when one is a
// trigger) on the components of both objects, in a stable order.
class CollisionWorld : public System {
public:
    explicit CollisionWorld(const nlohmann::json& layer_table);
    bool layers_touch(const std::string& a, const std::string& b) const;
    bool has_layer(const std::string& name) const;
    // ... the implementation adds what it needs
};

void register_physics_components(ComponentRegistry& registry);
// Reads assets/settings/physics.json (the layer table) and adds the collision world.
void install_physics_system(Engine& engine);

}  // namespace platform
