#pragma once
// Kinematic collision: colliders, the collision world that reports contacts that begin, the
// character mover and the projectile effect. Nothing is simulated; objects move because
// scripts, the mover or a projectile effect move them.
//
// Layer names in scene fields are checked against the engine's layer table when the field
// is set on a new object: for a scene that is when it loads (before any component of it is
// created); for a template, each time it is spawned. An unknown name is a SceneError naming
// the object, the component and the field.
#include <array>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/physics/geometry.hpp"

namespace platform {

class ComponentRegistry;
class CollisionWorld;

// Which layers touch, and the layers of colliders and movers whose scene gives none. The
// settings file assets/settings/physics.json reads
//   {"layers": ["default", "ground", ...],
//    "touch": {"player": ["ground", "pickup", ...], "enemy": ["player_shot"], ...},
//    "defaults": {"Collider": {"layer": "default"},
//                 "CharacterMover": {"layer": "player", "blocking_layers": ["ground", ...]}}}
// "layers" lists every layer name (at most 32); "touch" lists, for some layers, the layers
// they touch. Touching goes both ways: a pair touches when either of the two lists the other.
// A layer listed by no one touches nothing, not even itself. "defaults" (optional, each entry
// too) names layers of the table; a collider or mover that needs a default the table lacks is
// refused when its scene loads.
class LayerTable {
  public:
    static constexpr int kMaxLayers = 32;

    // Throws SceneError naming `source` and the key when the table is malformed.
    static LayerTable parse(const nlohmann::json& table, const std::string& source);
    // The table of an assets folder that has none (`source`: where it would be): no layers,
    // so a scene naming any is refused, and the message says where the table belongs.
    static LayerTable missing(std::string source);

    int index(std::string_view name) const;  // -1 for an unknown name
    bool touch(int a, int b) const { return (masks_[a] >> b) & 1u; }
    std::uint32_t touch_mask(int layer) const { return masks_[layer]; }
    const std::vector<std::string>& names() const { return names_; }
    std::string names_text() const;  // "default, ground, ..." for messages
    const std::string& source() const { return source_; }

    // The "defaults" entries: empty text (no list) where the table gives none.
    struct Defaults {
        std::string collider_layer;
        std::string mover_layer;
        std::optional<std::vector<std::string>> mover_blocking_layers;
    };
    const Defaults& defaults() const { return defaults_; }

  private:
    using Fail = std::function<void(const std::string&)>;  // throws
    static void parse_touch(LayerTable& t, const nlohmann::json& touch, const Fail& fail);
    static void parse_defaults(LayerTable& t, const nlohmann::json& defaults, const Fail& fail);

    std::vector<std::string> names_;
    std::vector<std::uint32_t> masks_;
    std::string source_;
    Defaults defaults_;
};

// A collider component. Scene fields:
//   "shape": "box" | "sphere" | "capsule"
//   "size": [x, y, z] (box), "radius" (sphere, capsule), "height" (capsule: whole height,
//   at least 2 * radius counts), "center": offset in the object's own space
//   "layer": a layer of the layer table (default: the table's default for colliders)
//   "trigger": true for a volume that reports entries and blocks nothing
// The shape follows the object's world position, rotation and scale, except that a capsule
// always stands upright (along world y) whatever the object's rotation. Sizes are checked
// when the collider is created; a size changed through its setter counts from the next step
// on. The trigger flag is read when it is enabled. An object moved far in one frame is swept
// along the whole way (and touches what lies on it): to put one elsewhere without that,
// deactivate it, move it and activate it again.
class Collider : public Component {
  public:
    // One byte, and the fields in this order, keep a collider at 72 bytes: every shot has one.
    enum class Shape : std::uint8_t { box, sphere, capsule };

    static void describe(FieldList<Collider>& f);
    void check() const override;
    void on_create() override;
    void on_enable() override;
    void on_disable() override;

    // The collider as it stands now, in world space.
    collision::Shape world_shape() const;
    int layer_index() const { return layer_index_; }
    // The name of its layer in the layer table.
    const std::string& layer_name() const;

    // The sizes, through setters: the collision world keeps the collider's bounds as they
    // change rather than reading every collider at every step.
    Shape shape() const { return shape_; }
    Vec3 size() const { return size_; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    Vec3 center() const { return center_; }
    void set_shape(Shape shape);
    void set_size(Vec3 size);
    void set_radius(float radius);
    void set_height(float height);
    void set_center(Vec3 center);

    bool trigger = false;

  private:
    friend class CollisionWorld;
    void sizes_changed();
    Shape shape_ = Shape::box;
    Vec3 size_{1.0f};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    Vec3 center_{0.0f};
    // The "layer" field, checked against the layer table when it is set; the table's default
    // when the scene gives none. Only its index is kept: there are tens of thousands of
    // colliders.
    int layer_index_ = -1;
    std::int32_t slot_ = -1;  // while registered: its world is the engine's
};
// Tens of thousands of colliders at times (every shot has one): see the field order above.
static_assert(sizeof(void*) != 8 || sizeof(Collider) == 72);

// Moves its object by a displacement with collisions: its upright capsule sweeps against the
// colliders of its blocking layers (triggers never block), slides along what it hits and
// never ends inside one; it keeps `skin_width` of air between itself and what it rests on.
// It also takes part in the collision step as a capsule of its own layer, grown by twice the
// skin width so that what it rests on or leans against counts as touching; the layer table
// decides what it reports. Scene fields: "radius", "height", "center", "layer",
// "blocking_layers" (both default to the layer table's defaults for movers), "skin_width".
// It sees other colliders where they stand when it moves, except those moved since its
// first move of the frame by more than a quarter unit plus the move itself, which it may
// miss until the next frame (it then pushes itself out of them).
class CharacterMover : public Component {
  public:
    static void describe(FieldList<CharacterMover>& f);
    void check() const override;
    void on_create() override;
    void on_enable() override;
    void on_disable() override;

    // Moves by `displacement` (world units). Does nothing while the mover is disabled.
    void move(Vec3 displacement);
    // Whether its latest move touched ground below it: a blocking collider under the capsule
    // whose surface faces up (normal within about 45 degrees of straight up), hit during the
    // move or within half the skin width below it at the end.
    bool touched_ground() const { return touched_ground_; }

    // The capsule as it stands now, in world space (without the skin).
    collision::Shape world_shape() const;
    int layer_index() const { return layer_index_; }
    std::uint32_t blocking_mask() const { return blocking_mask_; }

    float radius = 0.4f;
    float height = 1.8f;
    Vec3 center{0.0f, 0.9f, 0.0f};
    float skin_width = 0.02f;

  private:
    friend class CollisionWorld;
    // As the scene gives them; until on_create fills them in from the layer table's defaults,
    // an empty layer (and no list) stand for "not given".
    std::string layer_;
    std::optional<std::vector<std::string>> blocking_layers_;
    CollisionWorld* world_ = nullptr;
    int layer_index_ = -1;
    std::uint32_t blocking_mask_ = 0;
    std::int32_t slot_ = -1;
    bool touched_ground_ = false;
};

// Carries a shot along its move vector: each update moves the object by move vector x speed
// x frame time. It hits things through a Collider on the same object. Scene fields:
//   "speed" (units per second, 0 or more), "lifetime" (seconds, more than 0),
//   "impact" (template spawned where the shot ends, optional),
//   "stopped_by" (layers whose colliders stop the shot; default none). Only the set of
//   layers is kept, as a mask of the layer table: thousands of shots in flight share nothing
//   else.
// The shot ends in the first update at which its age reaches `lifetime`, or in the collision
// step when it touches a collider of a `stopped_by` layer: after both objects of that pair
// have had their collision callbacks, so the target still sees the shot. It then spawns
// `impact` where it first touched (or where it stands, at the end of its lifetime) and
// removes its own object.
class ProjectileEffect : public Component {
  public:
    static void describe(FieldList<ProjectileEffect>& f);
    void check() const override;
    void on_update() override;

    void set_move_vector(Vec3 v) { move_vector_ = v; }
    Vec3 move_vector() const { return move_vector_; }
    float age() const { return age_; }
    std::uint32_t stopped_mask() const { return stopped_mask_; }
    // The "stopped_by" layers, in the order of the layer table.
    std::vector<std::string> stopped_by() const;

    float speed = 20.0f;
    float lifetime = 3.0f;

  private:
    friend class CollisionWorld;
    void end_at(Vec3 position);
    float age_ = 0.0f;
    Vec3 move_vector_{0.0f};
    std::uint32_t stopped_mask_ = 0;

  public:
    // Last: a projectile effect keeps to 64 bytes with the fields in this order.
    const Template* impact = nullptr;
};
// One per shot in flight: see the field order above.
static_assert(sizeof(void*) != 8 || sizeof(ProjectileEffect) == 64);

// Memory for the collision world's largest arrays (a slot and a key for every collider, read
// in an order of their own): blocks of a few megabytes ask the system for large pages, so that
// reading them out of order does not miss the page tables as well as the cache.
void* allocate_big(std::size_t bytes, std::size_t alignment);
void release_big(void* p, std::size_t bytes, std::size_t alignment) noexcept;
template <class T>
struct BigArrayAllocator {
    using value_type = T;
    BigArrayAllocator() = default;
    template <class U>
    BigArrayAllocator(const BigArrayAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocate_big(n * sizeof(T), alignof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { release_big(p, n * sizeof(T), alignof(T)); }
    template <class U>
    bool operator==(const BigArrayAllocator<U>&) const {
        return true;
    }
};

// The collision world: an engine system. Each frame after the updates it finds the pairs of
// objects whose colliders began touching and calls collision-begin (trigger-enter when one of
// the two colliders is a trigger) on every component of both objects.
//
// - Pairs come from a sort-and-sweep along x over every collider's bounds, from where it
//   stood at the previous step to where it stands now, for each two layers that touch (the
//   colliders of other layers are never compared), then exact tests. A collider that
//   moved is swept along its straight path, so fast shots do not pass through thin targets.
// - A pair reports once when it begins to touch and again only after it has separated for at
//   least one step. Pairs are objects, not colliders: two colliders of one object never
//   pair, nor an object with its own children.
// - Order: by the moment in the frame at which the pair first touched, then by the lower
//   object id, the higher id, solid before trigger. For each pair the trace gets
//   {"type":"collision"|"trigger","a":lower id,"b":higher id}, then every component of the
//   lower-id object is called, then every component of the other; an object removed or
//   deactivated in a callback gets no further callback and takes part in no later pair of
//   the step (the other object of the pair it was removed in still hears of it).
class CollisionWorld : public System, public TransformWatcher {
  public:
    explicit CollisionWorld(LayerTable layers);
    explicit CollisionWorld(const nlohmann::json& layer_table,
                            const std::string& source = "layer table");
    ~CollisionWorld() override;
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    const LayerTable& layers() const { return layers_; }
    bool has_layer(const std::string& name) const { return layers_.index(name) >= 0; }
    // False when either name is unknown.
    bool layers_touch(const std::string& a, const std::string& b) const;

    // Whether the two objects were in touch (solid or trigger) at the latest collision step.
    bool in_contact(const Object& a, const Object& b) const;
    // Colliders and movers currently registered.
    std::size_t collider_count() const { return live_count_; }

    void after_updates(Engine& engine) override;
    void on_object_removed(Object& object) override;
    // An object without a parent tells the world when it moves; the bounds of its collider
    // are made then, where the object is at hand, and the step reads them from its slot.
    void transform_changed(Object& object) override;
    void position_changed(Object& object, const Vec3& position) override;
    // Room for this many colliders and movers in every list kept per slot or per step, and
    // for as many contacts, so that a scene within it grows none of them (a slot freed in
    // one frame is given back at the next refresh, so its free list fills a frame late).
    void reserve_objects(std::size_t count) override;

    // The engine's collision world, found without a search of its systems or a dynamic_cast
    // once it watches the engine's objects (from its first collider on); null when the engine
    // has none.
    static CollisionWorld* of(Engine& engine);

  private:
    friend class Collider;
    friend class CharacterMover;

    // How a slot's box is kept: made when its object moves (the first collider of an object
    // without a parent), or made anew at every refresh (a mover, a collider of an object with
    // a parent, which its parents' moves move too, and any further collider of an object);
    // `none` for a slot not in use.
    enum class Kind : std::uint8_t { none, told, collider, mover };
    // What the world keeps of a collider or a mover by its slot: the box of its step shape
    // (its bounds, by centre and half extents) where it stands now and where its path began,
    // and for a told one the box's centre less the object's position, so that a move, which
    // changes neither rotation nor scale, reads nothing but the object and this. One cache
    // line: the step and a move each read one slot.
    struct alignas(64) Slot {
        Vec3 center{0.0f};
        Vec3 extent{0.0f};
        Vec3 previous_center{0.0f};  // where it stood at the latest step
        // Told only: the collider's centre turned and scaled as its object stands.
        Vec3 offset{0.0f};
        // The step (steps_) whose path previous_center began.
        std::uint32_t path_step = 0;
        // Told, in a layer the latest refresh left alone, once its path began anew since: the
        // low x its key had at that refresh (see refresh()).
        float low_x_before = 0.0f;
        std::uint8_t query_mark = 0;
        std::uint8_t layer = 0;
        Kind kind : 2 = Kind::none;
        bool trigger : 1 = false;
        bool alive() const { return kind != Kind::none; }
    };
    static_assert(sizeof(void*) != 8 || sizeof(Slot) == 64);
    // What the sweep reads, in its order along x: the bounds of the whole path since the latest
    // step (x with NaN mapped so that it pairs with nothing) and what the sweep tests before
    // any exact test; 32 bytes.
    struct SortKey {
        float lo_x, hi_x;
        float lo_y, hi_y, lo_z, hi_z;
        std::uint32_t slot;
        std::uint8_t layer;
        bool trigger;
        bool mover;
        collision::Aabb bounds() const { return {{lo_x, lo_y, lo_z}, {hi_x, hi_y, hi_z}}; }
        bool overlaps_yz(const SortKey& o) const {
            return lo_y <= o.hi_y && o.lo_y <= hi_y && lo_z <= o.hi_z && o.lo_z <= hi_z;
        }
    };
    static_assert(sizeof(SortKey) == 32);
    struct Contact {
        ObjectId a = 0, b = 0;
        std::uint8_t trigger = 0;
        float time = 0.0f;  // fraction of the frame's motion at which the pair first touched
        std::uint32_t a_layers = 0, b_layers = 0;
        Object* object_a = nullptr;
        Object* object_b = nullptr;
        Vec3 a_motion_left{0.0f}, b_motion_left{0.0f};  // motion after the first touch
    };
    struct PairKey {
        ObjectId a = 0, b = 0;
        std::uint8_t trigger = 0;
        auto operator<=>(const PairKey&) const = default;
    };
    struct MoverHit {
        std::int32_t mover_slot, other_slot;
        ObjectId mover_id, other_id;
    };
    std::int32_t add_slot(Object& object, Collider* collider, CharacterMover* mover, int layer,
                          bool trigger);
    void remove_slot(std::int32_t slot);
    // The slot's box made anew from its owner, where it stands now.
    void make_box(std::size_t slot);
    // Moves the slot's box (its centre, or centre and extent), first starting a new path if a
    // step ran since its latest.
    inline void set_center(Slot& s, float x, float y, float z) const;
    inline void set_box(Slot& s, Vec3 center, Vec3 extent) const;
    // A collider's sizes changed.
    void sizes_changed(std::int32_t slot);
    void refresh(std::uint64_t frame);
    // The layers whose keys this refresh may leave as they are (see refresh()).
    std::uint32_t layers_to_leave() const;
    // The low x a told slot's key has (or had, at the latest refresh, while the slot has not
    // started a new path since) from the slot as it stands.
    float low_x_at_refresh(const Slot& s) const;
    // Sorts keys_; the first `sorted` keys were in order at the latest step.
    void sort_keys(std::size_t sorted);
    void build_query_tree();
    // The slots of these layers whose bounds may meet `box`, and those registered or moved
    // since the refresh (of any layer), in the order along x.
    void query(const collision::Aabb& box, std::uint32_t layers, std::vector<std::int32_t>& out);
    // The pairs within one layer's keys, and between two layers' keys (places in keys_).
    void sweep_layer(std::size_t begin, std::size_t end);
    void sweep_layers(std::size_t a, std::size_t a_end, std::size_t b, std::size_t b_end);
    // The first place from `a` on (before `end`, in a's layer) whose key may still meet
    // `other` or a key after it in another layer.
    std::size_t skip_short(std::size_t a, std::size_t end, const SortKey& other) const;
    // The keys at these two places of keys_.
    void find_pair(std::size_t k, std::size_t m);
    void deliver(Engine& engine, const Contact& c);
    void move_mover(CharacterMover& mover, Vec3 displacement);
    // The blocking colliders and movers whose bounds meet `reach`, with their shapes.
    void gather_obstacles(const CharacterMover& mover, const collision::Aabb& reach);

    LayerTable layers_;
    Engine* engine_ = nullptr;  // of the first collider registered; its transform watcher
    std::vector<Slot, BigArrayAllocator<Slot>> slots_;
    std::vector<Component*> owners_;  // by slot: the Collider, or the CharacterMover
    std::vector<std::int32_t> free_slots_;
    std::vector<std::int32_t> pending_;  // registered since the latest refresh
    std::vector<std::int32_t> loose_;    // movers moved since the latest refresh
    std::size_t live_count_ = 0;
    // Live slots that are not told (movers, colliders of objects with a parent, further
    // colliders of one object): while there are none, a removed object is looked up by its
    // watch key alone.
    std::size_t untold_count_ = 0;
    // Grows by one at every step: a slot whose path_step is behind starts a new path when its
    // box is next made or refreshed.
    std::uint32_t steps_ = 1;
    // Live slots by layer (registered ones waiting for the refresh too), and those of them
    // that are not told; live movers.
    std::array<std::uint32_t, LayerTable::kMaxLayers> live_in_layer_{};
    std::array<std::uint32_t, LayerTable::kMaxLayers> untold_in_layer_{};
    std::size_t movers_live_ = 0;
    // Layers in which a slot was registered or removed since the latest refresh.
    std::uint32_t changed_layers_ = 0;
    // Layers the latest refresh left alone: nothing could meet their keys (see refresh()).
    std::uint32_t skipped_ = 0;
    // A refresh's removed keys of a layer left alone at the refresh before: their low x there
    // and their slot.
    std::vector<std::pair<float, std::uint32_t>> late_removed_;

    // Refreshed slots by layer, each layer's sorted by the low x of their bounds (ties by
    // slot), with a max-tree of the high x for queries.
    std::vector<SortKey, BigArrayAllocator<SortKey>> keys_;
    // Where each layer's keys begin in keys_ (the last: the end).
    std::array<std::uint32_t, LayerTable::kMaxLayers + 1> layer_begin_{};
    // Each layer's widest key along x (high less low x) at the latest refresh.
    std::array<float, LayerTable::kMaxLayers> span_{};
    std::vector<std::uint32_t> found_;  // query's keys
    // Places of the keys the refresh found below a greater key of their layer, in order.
    std::vector<std::uint32_t> displaced_;
    std::vector<SortKey, BigArrayAllocator<SortKey>>
        fresh_;  // sort_keys' room for the keys registered since
    std::vector<float> tree_;
    std::size_t tree_leaves_ = 0;
    bool tree_valid_ = false;
    std::uint64_t refreshed_frame_ = ~std::uint64_t{0};
    std::uint8_t query_counter_ = 0;

    std::vector<Contact> contacts_;
    std::vector<PairKey> previous_;
    std::vector<PairKey> next_previous_;
    std::vector<Contact> begins_;
    std::vector<MoverHit> mover_hits_;
    std::vector<std::int32_t> candidates_;
    std::vector<std::pair<std::int32_t, collision::Shape>> obstacles_;
    std::vector<std::int32_t> stack_;
};

void register_physics_components(ComponentRegistry& registry);
// Reads <assets>/settings/physics.json (the layer table) and adds the collision world. An
// assets folder without a settings folder gets LayerTable::missing(): it can hold scenes
// without colliders only. A settings folder without the file, or a malformed file, is a
// SceneError naming the file.
void install_physics_system(Engine& engine);

}  // namespace platform
