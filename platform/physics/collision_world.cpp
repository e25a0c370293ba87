// The collision world: the collision step after the updates, and the character mover's
// sweeps.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>
#include <tuple>

#include "platform/core/fetch.hpp"
#include "platform/physics/physics.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

// Large pages where the system gives them on request (Linux); plain memory elsewhere.
void* allocate_big(std::size_t bytes, std::size_t alignment) {
    void* p = ::operator new(bytes, std::align_val_t(alignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kBigBytes = std::size_t{4} << 20;
    if (bytes >= kBigBytes) {
        // The whole pages inside the block: the system backs with large pages the parts of
        // them it can.
        const std::size_t page = 4096;
        const auto begin = (reinterpret_cast<std::uintptr_t>(p) + page - 1) & ~(page - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(page - 1);
        if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
    return p;
}

void release_big(void* p, std::size_t, std::size_t alignment) noexcept {
    // Not the sized form: clang leaves it out unless asked for it.
    ::operator delete(p, std::align_val_t(alignment));
}

using collision::Aabb;
using collision::Shape;

namespace {

// A surface whose normal has at least this much of straight up is ground (about 45 degrees).
constexpr float kGroundNormalY = 0.7f;
// Mover queries look this much further, for colliders moved since the frame's first query.
constexpr float kQueryMargin = 0.25f;
constexpr int kSlideSteps = 4;
constexpr int kPushOutSteps = 4;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// How many keys ahead refresh() fetches their slots: far enough ahead for the memory to
// answer while the keys in between are refreshed, near enough to still be cached.
constexpr std::size_t kFetchAhead = 12;
// The insertion sort of nearly sorted keys moves each key at most this often on average (and a
// short list this often in all) before it gives up for a full sort: linear while keys barely
// move, never quadratic when they jump.
constexpr std::size_t kSortMovesPerKey = 8;
constexpr std::size_t kSortMovesAtLeast = 64;

// The per-slot arrays grow by a quarter at a time rather than doubling: with a hundred
// thousand enemies they hold hundreds of thousands of entries, and growth stays amortized.
template <class T, class A>
void make_room(std::vector<T, A>& v, std::size_t size) {
    if (size > v.capacity()) v.reserve(size + size / 4 + 16);
}

bool key_less(float ax, std::uint32_t as, float bx, std::uint32_t bs) {
    return ax < bx || (ax == bx && as < bs);
}

// Along x, ties by slot: the order in which the sweep meets keys and the query answers.
template <class Key>
bool x_less(const Key& a, const Key& b) {
    return key_less(a.lo_x, a.slot, b.lo_x, b.slot);
}

bool is_within(const Object* o, const Object* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

float largest(float a, float b) { return a > b ? a : b; }

// Placement of a shape given in the object's own space.
struct Placement {
    Vec3 center;
    Quat rotation;
    Vec3 scale;
};
// Forced inline, like the shape makers below: as calls, their vectors travel through memory
// in pieces, which stalls the step's pass over tens of thousands of colliders.
[[gnu::always_inline]] inline Placement placed(Vec3 position, Quat rotation, Vec3 scale,
                                               Vec3 local_center) {
    return {position + rotate(rotation, scale * local_center), rotation, glm::abs(scale)};
}
// An object without a parent (a shot, an enemy) apart: its own fields read straight from it,
// with no join of the two paths in between, keep the vectors whole.
[[gnu::always_inline]] inline Placement place(const Object& o, Vec3 local_center) {
    if (!o.parent())
        return placed(o.local_position(), o.local_rotation(), o.local_scale(), local_center);
    return placed(o.world_position(), o.world_rotation(), o.world_scale(), local_center);
}

[[gnu::always_inline]] inline collision::Shape capsule(const Placement& p, float radius,
                                                       float height) {
    const float r = radius * largest(p.scale.x, p.scale.z);
    const float half = largest(0.0f, 0.5f * height * p.scale.y - r);
    return collision::Shape::round(p.center, half, r);
}

}  // namespace

namespace {
// The address that marks a transform watcher as a collision world.
constexpr char kWorldKind = 0;
}  // namespace

CollisionWorld::CollisionWorld(LayerTable layers)
    : TransformWatcher(&kWorldKind), layers_(std::move(layers)) {}

CollisionWorld::CollisionWorld(const nlohmann::json& layer_table, const std::string& source)
    : TransformWatcher(&kWorldKind), layers_(LayerTable::parse(layer_table, source)) {}

CollisionWorld* CollisionWorld::of(Engine& engine) {
    if (TransformWatcher* watcher = engine.transform_watcher();
        watcher && watcher->kind() == &kWorldKind)
        return static_cast<CollisionWorld*>(watcher);
    // Not yet watching: found among the systems, and from now on the engine's watcher (it
    // is told of nothing until a collider gives an object a watch key).
    CollisionWorld* world = engine.system<CollisionWorld>();
    if (world && !engine.transform_watcher()) {
        if (!world->engine_) world->engine_ = &engine;
        engine.set_transform_watcher(world);
    }
    return world;
}

CollisionWorld::~CollisionWorld() {
    // Components that outlive the world (an engine torn down in an odd order) must not
    // reach back into it.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.alive()) continue;
        if (s.kind == Kind::told) owners_[i]->object().set_watch_key(-1);
        if (s.kind == Kind::mover) {
            auto* mover = static_cast<CharacterMover*>(owners_[i]);
            mover->slot_ = -1;
            mover->world_ = nullptr;
        } else {
            auto* collider = static_cast<Collider*>(owners_[i]);
            collider->slot_ = -1;
        }
    }
    if (engine_ && engine_->transform_watcher() == this) engine_->set_transform_watcher(nullptr);
}

bool CollisionWorld::layers_touch(const std::string& a, const std::string& b) const {
    const int ia = layers_.index(a), ib = layers_.index(b);
    return ia >= 0 && ib >= 0 && layers_.touch(ia, ib);
}

bool CollisionWorld::in_contact(const Object& a, const Object& b) const {
    const ObjectId lo = std::min(a.id(), b.id()), hi = std::max(a.id(), b.id());
    for (std::uint8_t trigger : {0, 1})
        if (std::binary_search(previous_.begin(), previous_.end(), PairKey{lo, hi, trigger}))
            return true;
    return false;
}

// --- the shapes colliders and movers stand as ------------------------------------------
// Here rather than beside the components: refresh() makes tens of thousands of them per
// step, and in this file they are inlined into it.

namespace {

[[gnu::always_inline]] inline Shape collider_shape(const Collider& c) {
    const Placement p = place(c.object(), c.center());
    switch (c.shape()) {
        case Collider::Shape::sphere:
            return Shape::round(p.center, 0.0f,
                                c.radius() * largest(p.scale.x, largest(p.scale.y, p.scale.z)));
        case Collider::Shape::capsule:
            return capsule(p, c.radius(), c.height());
        case Collider::Shape::box:
            break;
    }
    return Shape::box(p.center, p.rotation, 0.5f * glm::abs(c.size()) * p.scale);
}

[[gnu::always_inline]] inline Shape mover_shape(const CharacterMover& m) {
    return capsule(place(m.object(), m.center), m.radius, m.height);
}

}  // namespace

Shape Collider::world_shape() const { return collider_shape(*this); }

Shape CharacterMover::world_shape() const { return mover_shape(*this); }

namespace {

// Where the step shape of a collider or a mover stands, and its bounds' half extents: the
// same figures as its shape's bounds(), made without the whole shape, as refresh() needs
// only these for tens of thousands of colliders per step.
struct StepBox {
    Vec3 center;
    Vec3 extent;
};
// A collider's box from its placement and its sizes.
[[gnu::always_inline]] inline StepBox collider_box(const Placement& p, Collider::Shape shape,
                                                   Vec3 size, float radius, float height) {
    switch (shape) {
        case Collider::Shape::sphere: {
            const float r = radius * largest(p.scale.x, largest(p.scale.y, p.scale.z));
            return {p.center, Vec3(r, 0.0f + r, r)};
        }
        case Collider::Shape::capsule: {
            const float r = radius * largest(p.scale.x, p.scale.z);
            const float half = largest(0.0f, 0.5f * height * p.scale.y - r);
            return {p.center, Vec3(r, half + r, r)};
        }
        case Collider::Shape::box:
            break;
    }
    const glm::mat3 m = glm::mat3_cast(glm::normalize(p.rotation));
    const Vec3 half = 0.5f * glm::abs(size) * p.scale;
    Vec3 e(0.0f);
    for (int i = 0; i < 3; ++i) e += glm::abs(m[i]) * half[i];
    return {p.center, e};
}

[[gnu::always_inline]] inline StepBox step_box(const Component* owner, bool is_mover) {
    if (is_mover) {
        const auto& m = *static_cast<const CharacterMover*>(owner);
        const Placement p = place(m.object(), m.center);
        const float r = m.radius * largest(p.scale.x, p.scale.z);
        const float half = largest(0.0f, 0.5f * m.height * p.scale.y - r);
        const float grown = r + 2.0f * m.skin_width;
        return {p.center, Vec3(grown, half + grown, grown)};
    }
    const auto& c = *static_cast<const Collider*>(owner);
    return collider_box(place(c.object(), c.center()), c.shape(), c.size(), c.radius(), c.height());
}

// The shape a collider or a mover takes part in the collision step as.
[[gnu::always_inline]] inline Shape step_shape(const Component* owner, bool is_mover) {
    if (!is_mover) return collider_shape(*static_cast<const Collider*>(owner));
    // Grown so that what the mover rests on, a skin width away, counts as touching.
    const auto* mover = static_cast<const CharacterMover*>(owner);
    return mover_shape(*mover).inflated(2.0f * mover->skin_width);
}

}  // namespace

// --- slots ------------------------------------------------------------------------------

void CollisionWorld::reserve_objects(std::size_t count) {
    const bool moved = count > slots_.capacity() && !slots_.empty();
    make_room(slots_, count);
    if (moved) watch_slots(slots_.data(), sizeof(Slot));
    make_room(owners_, count);
    make_room(keys_, count);
    make_room(fresh_, count);
    std::size_t leaves = 1;
    while (leaves < count) leaves *= 2;
    make_room(tree_, 2 * leaves);
    for (auto* list : {&free_slots_, &pending_, &loose_, &candidates_, &stack_})
        make_room(*list, count);
    make_room(late_removed_, count);
    make_room(found_, count);
    make_room(displaced_, count);
    make_room(contacts_, count);
    make_room(previous_, count);
    make_room(next_previous_, count);
    make_room(begins_, count);
    make_room(mover_hits_, count);
    make_room(obstacles_, count);
}

std::int32_t CollisionWorld::add_slot(Object& object, Collider* collider, CharacterMover* mover,
                                      int layer, bool trigger) {
    std::int32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::int32_t>(slots_.size());
        make_room(slots_, slots_.size() + 1);
        make_room(owners_, owners_.size() + 1);
        slots_.emplace_back();
        owners_.push_back(nullptr);
        watch_slots(slots_.data(), sizeof(Slot));
    }
    Slot& s = slots_[static_cast<std::size_t>(index)];
    s = Slot{};
    owners_[static_cast<std::size_t>(index)] =
        collider ? static_cast<Component*>(collider) : static_cast<Component*>(mover);
    s.trigger = trigger;
    s.layer = static_cast<std::uint8_t>(layer);
    s.kind = Kind::collider;
    if (!engine_) engine_ = &object.engine();
    engine_->set_transform_watcher(this);
    if (!collider) {
        s.kind = Kind::mover;
    } else if (!object.parent() && object.watch_key() < 0) {
        // Its object tells the world of its moves from now on.
        s.kind = Kind::told;
        object.set_watch_key(index);
    }
    if (s.kind != Kind::told) {
        ++untold_count_;
        ++untold_in_layer_[s.layer];
    }
    if (s.kind == Kind::mover) ++movers_live_;
    ++live_in_layer_[s.layer];
    changed_layers_ |= 1u << s.layer;
    // Its path begins where it is registered.
    make_box(static_cast<std::size_t>(index));
    s.previous_center = s.center;
    s.path_step = steps_;
    pending_.push_back(index);
    ++live_count_;
    return index;
}

namespace {

// The bounds of a box of centre `center` and half extents `extent` over its path from
// `previous`, as the refresh makes a key's: the same operations wherever they are made.
[[gnu::always_inline]] inline Aabb path_bounds(Vec3 center, Vec3 previous, Vec3 extent) {
    const Vec3 motion = center - previous;
    const Aabb now{center - extent, center + extent};
    return now.merged(Aabb{now.lo - motion, now.hi - motion});
}

// A shape gone to NaN pairs with nothing and keeps the order a strict one.
float key_low_x(float x) { return std::isnan(x) ? kInfinity : x; }
float key_high_x(float x) { return std::isnan(x) ? -kInfinity : x; }

}  // namespace

float CollisionWorld::low_x_at_refresh(const Slot& s) const {
    // Its path began at the step before (steps_ - 1) if it moved then: that refresh made its
    // key over the path, as any would have; otherwise from where it stands alone.
    const Vec3 from = s.path_step + 1 == steps_ ? s.previous_center : s.center;
    return key_low_x(path_bounds(s.center, from, s.extent).lo.x);
}

void CollisionWorld::set_center(Slot& s, float x, float y, float z) const {
    if (s.path_step != steps_) {
        // In a layer the latest refresh left alone, the key it had there is made no more from
        // the slot once its path begins anew: kept for the order of removals (see refresh()).
        if ((skipped_ >> s.layer) & 1u) s.low_x_before = low_x_at_refresh(s);
        s.previous_center = s.center;
        s.path_step = steps_;
    }
    // One figure at a time: whole vectors made in pieces and copied through memory at once
    // stall the store.
    s.center.x = x;
    s.center.y = y;
    s.center.z = z;
}

void CollisionWorld::set_box(Slot& s, Vec3 center, Vec3 extent) const {
    set_center(s, center.x, center.y, center.z);
    s.extent.x = extent.x;
    s.extent.y = extent.y;
    s.extent.z = extent.z;
}

void CollisionWorld::make_box(std::size_t slot) {
    Slot& s = slots_[slot];
    if (s.kind == Kind::told) {
        // Its offset too, for the moves that follow.
        const auto& c = *static_cast<const Collider*>(owners_[slot]);
        const Object& o = c.object();  // without a parent
        const Vec3 offset = rotate(o.local_rotation(), o.local_scale() * c.center());
        s.offset = offset;
        // As place() makes it, the offset apart.
        const Placement p{o.local_position() + offset, o.local_rotation(),
                          glm::abs(o.local_scale())};
        const StepBox box = collider_box(p, c.shape(), c.size(), c.radius(), c.height());
        set_box(s, box.center, box.extent);
        return;
    }
    const StepBox box = step_box(owners_[slot], s.kind == Kind::mover);
    set_box(s, box.center, box.extent);
}

void CollisionWorld::transform_changed(Object& object) {
    make_box(static_cast<std::size_t>(object.watch_key()));
}

void CollisionWorld::position_changed(Object& object, const Vec3& p) {
    // The offset and the extent stay: only the slot is read.
    Slot& s = slots_[static_cast<std::size_t>(object.watch_key())];
    set_center(s, p.x + s.offset.x, p.y + s.offset.y, p.z + s.offset.z);
}

void CollisionWorld::sizes_changed(std::int32_t slot) {
    Slot& s = slots_[static_cast<std::size_t>(slot)];
    if (s.kind != Kind::told) return;
    make_box(static_cast<std::size_t>(slot));
}

void CollisionWorld::remove_slot(std::int32_t index) {
    Slot& s = slots_[static_cast<std::size_t>(index)];
    if (!s.alive()) return;
    Component*& owner = owners_[static_cast<std::size_t>(index)];
    if (s.kind == Kind::told && owner->object().watch_key() == index)
        owner->object().set_watch_key(-1);
    if (s.kind != Kind::told) {
        --untold_count_;
        --untold_in_layer_[s.layer];
    }
    if (s.kind == Kind::mover) --movers_live_;
    --live_in_layer_[s.layer];
    changed_layers_ |= 1u << s.layer;
    s.kind = Kind::none;
    owner = nullptr;
    // Its key, if it has one, goes at the next refresh; the slot is free only then.
    --live_count_;
}

void CollisionWorld::on_object_removed(Object& object) {
    // Its colliders and movers were disabled, and so left the world, right before; this is
    // for one enabled again meanwhile (by a script's on_disable). A told slot is found by
    // the object's watch key; the others, rare, by a look at every component.
    if (const std::int32_t key = object.watch_key(); key >= 0) {
        auto* collider = static_cast<Collider*>(owners_[static_cast<std::size_t>(key)]);
        remove_slot(key);
        collider->slot_ = -1;
    }
    if (untold_count_ == 0) return;
    for (const auto& c : object.components()) {
        if (auto* collider = dynamic_cast<Collider*>(c.get()); collider && collider->slot_ >= 0) {
            remove_slot(collider->slot_);
            collider->slot_ = -1;
        } else if (auto* mover = dynamic_cast<CharacterMover*>(c.get());
                   mover && mover->slot_ >= 0) {
            remove_slot(mover->slot_);
            mover->slot_ = -1;
        }
    }
}

// --- refresh: every slot's shape and path, sorted along x -------------------------------

std::uint32_t CollisionWorld::layers_to_leave() const {
    // A mover may ask for any layer at any moment.
    if (movers_live_ > 0) return 0;
    std::uint32_t present = 0;
    for (std::size_t l = 0; l < live_in_layer_.size(); ++l)
        if (live_in_layer_[l] > 0) present |= 1u << l;
    std::uint32_t leave = 0;
    for (std::uint32_t rest = present & ~changed_layers_; rest; rest &= rest - 1) {
        const auto l = static_cast<std::size_t>(std::countr_zero(rest));
        if (untold_in_layer_[l] == 0 && (layers_.touch_mask(static_cast<int>(l)) & present) == 0)
            leave |= 1u << l;
    }
    return leave;
}

void CollisionWorld::refresh(std::uint64_t frame) {
    // A key's bounds: of its box where it stands now and where it stood at the latest step.
    // `widest`: the widest key of its layer so far.
    const std::uint32_t step = steps_;
    auto update = [this, step](SortKey& k, Slot& s, float& widest) {
        if (s.kind != Kind::told) {
            make_box(k.slot);
        } else if (s.path_step != step) {
            // Not moved since the latest step: its path begins where it stands.
            s.previous_center = s.center;
            s.path_step = step;
        }
        const Aabb b = path_bounds(s.center, s.previous_center, s.extent);
        k.lo_x = key_low_x(b.lo.x);
        k.hi_x = key_high_x(b.hi.x);
        k.lo_y = b.lo.y;
        k.hi_y = b.hi.y;
        k.lo_z = b.lo.z;
        k.hi_z = b.hi.z;
        if (const float span = k.hi_x - k.lo_x; span > widest) widest = span;
    };
    // A layer whose keys nothing can meet (no layer it touches has a collider: the enemies
    // while no shot of the player flies), where nothing came or went since the latest
    // refresh, and whose slots are all told, is left as it is: its keys stay where they were,
    // and its slots keep their paths, which begin anew at their next move. No mover may be
    // registered (its queries read any layer). Such a layer is refreshed again as soon as a
    // collider comes or goes in it or in a layer it touches.
    const std::uint32_t leave = layers_to_leave();
    // One pass in the order of the keys drops the removed ones and updates the others from
    // their slots, which are fetched a few keys ahead: the keys are read and written front to
    // back, and only a slot's one cache line is read for each. It counts each layer's keys
    // kept, which stay in the order of the layers, and notes each key that now lies below
    // one before it in its layer: the only ones the sort has to move.
    span_.fill(0.0f);
    displaced_.clear();
    const std::size_t count = keys_.size();
    const auto was_begin = layer_begin_;
    std::size_t kept = 0;
    for (std::size_t l = 0; l < static_cast<std::size_t>(LayerTable::kMaxLayers); ++l) {
        const std::size_t begin = was_begin[l], end = was_begin[l + 1];
        layer_begin_[l] = static_cast<std::uint32_t>(kept);
        if (begin == end) continue;
        if ((leave >> l) & 1u) {
            if (kept != begin)
                std::copy(keys_.begin() + static_cast<std::ptrdiff_t>(begin),
                          keys_.begin() + static_cast<std::ptrdiff_t>(end),
                          keys_.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += end - begin;
            continue;
        }
        // Removed slots are freed in the order of their keys at the latest refresh. In a layer
        // that refresh left alone, that is not the order they stand in: it is made again.
        const bool was_left = (skipped_ >> l) & 1u;
        late_removed_.clear();
        // The greatest key so far of the layer.
        float top_x = 0.0f;
        std::uint32_t top_slot = 0;
        bool first = true;
        float widest = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            if (i + kFetchAhead < count)
                __builtin_prefetch(&slots_[keys_[i + kFetchAhead].slot], 1);
            const SortKey k = keys_[i];
            Slot& s = slots_[k.slot];
            if (!s.alive()) {
                if (was_left)
                    late_removed_.emplace_back(
                        s.path_step == steps_ ? s.low_x_before : low_x_at_refresh(s), k.slot);
                else
                    free_slots_.push_back(static_cast<std::int32_t>(k.slot));
                continue;
            }
            // Made apart and stored whole: read back from the array, the parts just written
            // would wait for the store.
            SortKey out = k;
            update(out, s, widest);
            keys_[kept] = out;
            if (first) {
                first = false;
                top_x = out.lo_x;
                top_slot = k.slot;
            } else if (key_less(out.lo_x, k.slot, top_x, top_slot)) {
                displaced_.push_back(static_cast<std::uint32_t>(kept));
            } else {
                top_x = out.lo_x;
                top_slot = k.slot;
            }
            ++kept;
        }
        span_[l] = widest;
        if (!late_removed_.empty()) {
            std::sort(late_removed_.begin(), late_removed_.end(), [](const auto& a, const auto& b) {
                return key_less(a.first, a.second, b.first, b.second);
            });
            for (const auto& r : late_removed_)
                free_slots_.push_back(static_cast<std::int32_t>(r.second));
        }
    }
    layer_begin_[LayerTable::kMaxLayers] = static_cast<std::uint32_t>(kept);
    keys_.resize(kept);
    const std::size_t sorted = kept;
    make_room(keys_, kept + pending_.size());
    for (const std::int32_t p : pending_) {
        const auto slot = static_cast<std::uint32_t>(p);
        Slot& s = slots_[slot];
        if (s.alive()) {
            keys_.push_back(SortKey{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, slot, s.layer, s.trigger,
                                    s.kind == Kind::mover});
            update(keys_.back(), s, span_[s.layer]);
        } else {
            free_slots_.push_back(p);
        }
    }
    pending_.clear();
    loose_.clear();
    skipped_ = leave;
    changed_layers_ = 0;
    sort_keys(sorted);
    tree_valid_ = false;
    refreshed_frame_ = frame;
}

void CollisionWorld::sort_keys(std::size_t sorted) {
    // The first `sorted` keys were in order at the latest step, each layer's keys together
    // (layer_begin_ says where), and have barely moved since: insertion sort is linear for
    // them. It gives up for a full sort of the layer when they moved a lot. Only the keys
    // the refresh found below a greater one before them (displaced_, in order) move: each
    // other key is not less than every key before it, so it would stay where it is.
    auto less = [](const SortKey& a, const SortKey& b) { return x_less(a, b); };
    std::size_t d = 0;
    while (d < displaced_.size()) {
        const std::size_t l = keys_[displaced_[d]].layer;
        const std::size_t begin = layer_begin_[l], end = layer_begin_[l + 1];
        std::size_t budget = kSortMovesPerKey * (end - begin) + kSortMovesAtLeast;
        for (; d < displaced_.size() && displaced_[d] < end; ++d) {
            const std::size_t i = displaced_[d];
            const SortKey k = keys_[i];
            std::size_t j = i;
            do {
                keys_[j] = keys_[j - 1];
                --j;
                if (--budget == 0) break;
            } while (j > begin && less(k, keys_[j - 1]));
            keys_[j] = k;
            if (budget == 0) {
                std::sort(keys_.begin() + static_cast<std::ptrdiff_t>(begin),
                          keys_.begin() + static_cast<std::ptrdiff_t>(end), less);
                while (d < displaced_.size() && displaced_[d] < end) ++d;
                break;
            }
        }
    }
    // The keys registered since then (shots just fired, anywhere along x) are sorted apart and
    // merged in from the back, so that none of them travels the whole way one place at a time.
    const std::size_t n = keys_.size();
    if (sorted < n) {
        auto layer_less = [](const SortKey& a, const SortKey& b) {
            return a.layer < b.layer || (a.layer == b.layer && x_less(a, b));
        };
        fresh_.assign(keys_.begin() + static_cast<std::ptrdiff_t>(sorted), keys_.end());
        std::sort(fresh_.begin(), fresh_.end(), layer_less);
        std::array<std::uint32_t, LayerTable::kMaxLayers> fresh_in_layer{};
        for (const SortKey& k : fresh_) ++fresh_in_layer[k.layer];
        std::size_t i = sorted, j = fresh_.size(), w = n;
        while (j > 0) {
            --w;
            if (i > 0 && layer_less(fresh_[j - 1], keys_[i - 1]))
                keys_[w] = keys_[--i];
            else
                keys_[w] = fresh_[--j];
        }
        std::uint32_t before = 0;
        for (std::size_t l = 0; l < fresh_in_layer.size(); ++l) {
            before += fresh_in_layer[l];
            layer_begin_[l + 1] += before;
        }
    }
}

void CollisionWorld::build_query_tree() {
    std::size_t leaves = 1;
    while (leaves < keys_.size()) leaves *= 2;
    tree_leaves_ = leaves;
    tree_.assign(2 * leaves, -kInfinity);
    for (std::size_t i = 0; i < keys_.size(); ++i) tree_[leaves + i] = keys_[i].hi_x;
    for (std::size_t i = leaves - 1; i >= 1; --i)
        tree_[i] = std::max(tree_[2 * i], tree_[2 * i + 1]);
    tree_valid_ = true;
}

void CollisionWorld::query(const Aabb& box, std::uint32_t layers, std::vector<std::int32_t>& out) {
    out.clear();
    if (++query_counter_ == 0) {
        for (Slot& s : slots_) s.query_mark = 0;
        query_counter_ = 1;
    }
    auto take = [&](std::uint32_t slot) {
        Slot& s = slots_[slot];
        if (!s.alive() || s.query_mark == query_counter_) return;
        s.query_mark = query_counter_;
        out.push_back(static_cast<std::int32_t>(slot));
    };
    // Keys in the tree, layer by layer: low x up to the box's high x, high x from the box's
    // low x on.
    const Aabb near = box.grown(kQueryMargin);
    found_.clear();
    for (std::uint32_t rest = layers; rest; rest &= rest - 1) {
        const auto layer = static_cast<std::size_t>(std::countr_zero(rest));
        const std::size_t begin = layer_begin_[layer], end_of_layer = layer_begin_[layer + 1];
        const auto end =
            std::upper_bound(keys_.begin() + static_cast<std::ptrdiff_t>(begin),
                             keys_.begin() + static_cast<std::ptrdiff_t>(end_of_layer), near.hi.x,
                             [](float x, const SortKey& k) { return x < k.lo_x; });
        const std::size_t count = static_cast<std::size_t>(end - keys_.begin());
        if (count <= begin) continue;
        stack_.clear();
        stack_.push_back(1);
        while (!stack_.empty()) {
            const std::size_t node = static_cast<std::size_t>(stack_.back());
            stack_.pop_back();
            if (tree_[node] < near.lo.x) continue;
            // The leaves under `node`, first and last, decide whether any can be in range.
            std::size_t first = node, last = node;
            while (first < tree_leaves_) {
                first *= 2;
                last = 2 * last + 1;
            }
            if (first - tree_leaves_ >= count || last - tree_leaves_ < begin) continue;
            if (node >= tree_leaves_) {
                const std::size_t index = node - tree_leaves_;
                if (keys_[index].bounds().grown(kQueryMargin).overlaps_yz(box))
                    found_.push_back(static_cast<std::uint32_t>(index));
                continue;
            }
            stack_.push_back(static_cast<std::int32_t>(2 * node + 1));
            stack_.push_back(static_cast<std::int32_t>(2 * node));
        }
    }
    // In the order along x, whatever their layers.
    std::sort(found_.begin(), found_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return x_less(keys_[a], keys_[b]); });
    for (const std::uint32_t index : found_) take(keys_[index].slot);
    // Slots registered or moved since the refresh: their stored bounds say nothing yet.
    for (std::int32_t p : pending_) take(static_cast<std::uint32_t>(p));
    for (std::int32_t l : loose_) take(static_cast<std::uint32_t>(l));
}

// --- the collision step -----------------------------------------------------------------

void CollisionWorld::find_pair(std::size_t k, std::size_t m) {
    const SortKey& s_key = keys_[k];
    const SortKey& t_key = keys_[m];
    const Slot& s = slots_[s_key.slot];
    const Slot& t = slots_[t_key.slot];
    const Component* const s_owner = owners_[s_key.slot];
    const Component* const t_owner = owners_[t_key.slot];
    Object* const s_object = &s_owner->object();
    Object* const t_object = &t_owner->object();
    // Two colliders of one object never pair, nor the parts of one object tree (a soldier
    // and the volume he carries).
    if (s_object == t_object || (s_object->parent() && is_within(s_object, t_object)) ||
        (t_object->parent() && is_within(t_object, s_object)))
        return;
    const Shape s_shape = step_shape(s_owner, s_key.mover),
                t_shape = step_shape(t_owner, t_key.mover);
    const Vec3 s_motion = s.center - s.previous_center, t_motion = t.center - t.previous_center;
    // In touch now, or touched somewhere along the way and passed through. A pair in touch at
    // the start of the motion and apart at its end has separated: the distance along a
    // straight motion is convex, so it cannot have touched again in between.
    const Vec3 relative = s_motion - t_motion;
    const bool now = collision::touching(s_shape, t_shape);
    float time = 0.0f;
    if (!is_zero(relative)) {
        const collision::Sweep hit =
            collision::sweep(s_shape.moved(-s_motion), relative, t_shape.moved(-t_motion));
        if (!now && !(hit.hit && hit.t > 0.0f)) return;
        time = hit.hit ? hit.t : 1.0f;  // in touch now; the sweep may miss by its tolerance
    } else if (!now) {
        return;
    }
    const bool s_first = s_object->id() < t_object->id();
    const SortKey& a_key = s_first ? s_key : t_key;
    const SortKey& b_key = s_first ? t_key : s_key;
    const Vec3 a_motion = s_first ? s_motion : t_motion;
    const Vec3 b_motion = s_first ? t_motion : s_motion;
    Contact c;
    Object* const a_object = s_first ? s_object : t_object;
    Object* const b_object = s_first ? t_object : s_object;
    c.a = a_object->id();
    c.b = b_object->id();
    c.trigger = (s_key.trigger || t_key.trigger) ? 1 : 0;
    c.time = time;
    c.a_layers = 1u << a_key.layer;
    c.b_layers = 1u << b_key.layer;
    c.object_a = a_object;
    c.object_b = b_object;
    c.a_motion_left = a_motion * (1.0f - time);
    c.b_motion_left = b_motion * (1.0f - time);
    contacts_.push_back(c);
}

void CollisionWorld::sweep_layer(std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
        const SortKey& key = keys_[k];
        for (std::size_t m = k + 1; m < end && keys_[m].lo_x <= key.hi_x; ++m)
            if (key.overlaps_yz(keys_[m])) find_pair(k, m);
    }
}

std::size_t CollisionWorld::skip_short(std::size_t a, std::size_t end, const SortKey& other) const {
    // Keys of a's layer reach at most its widest span beyond their low x: those whose low x
    // lies so far below the other key's that they end before it (with room for rounding) meet
    // neither it nor anything after it. A span or an x that is not finite skips nothing.
    const float span = span_[keys_[a].layer];
    const float reach = other.lo_x - span - (std::abs(other.lo_x) + span) * 1e-5f;
    if (!(keys_[a].lo_x < reach)) return a;
    // Galloping: linear where keys are dense, logarithmic across a long stretch.
    std::size_t lo = a, step = 1;
    std::size_t hi = a + 1;
    while (hi < end && keys_[hi].lo_x < reach) {
        lo = hi;
        step *= 2;
        hi = std::min(end, a + step);
    }
    // keys_[lo] is below reach; the first at or above it is in (lo, hi].
    return static_cast<std::size_t>(
        std::partition_point(keys_.begin() + static_cast<std::ptrdiff_t>(lo + 1),
                             keys_.begin() + static_cast<std::ptrdiff_t>(hi),
                             [reach](const SortKey& k) { return k.lo_x < reach; }) -
        keys_.begin());
}

void CollisionWorld::sweep_layers(std::size_t a, std::size_t a_end, std::size_t b,
                                  std::size_t b_end) {
    // The two lists merged along x: each key meets the other list's keys after it. Where one
    // list is long and the other short (thousands of shots, one soldier), the long one's keys
    // far from the short one's next are skipped.
    while (a < a_end && b < b_end) {
        const bool a_first = x_less(keys_[a], keys_[b]);
        std::size_t& own = a_first ? a : b;
        const std::size_t own_end = a_first ? a_end : b_end;
        const std::size_t from = a_first ? b : a, end = a_first ? b_end : a_end;
        const SortKey& key = keys_[own];
        if (key.hi_x < keys_[from].lo_x) {
            const std::size_t next = skip_short(own, own_end, keys_[from]);
            own = next > own ? next : own + 1;
            continue;
        }
        const std::size_t k = own++;
        for (std::size_t m = from; m < end && keys_[m].lo_x <= key.hi_x; ++m)
            if (key.overlaps_yz(keys_[m])) find_pair(k, m);
    }
}

void CollisionWorld::after_updates(Engine& engine) {
    refresh(engine.frame_count());
    contacts_.clear();

    // Sort and sweep, for each two layers that touch: each key meets the later ones whose low
    // x is within its own span.
    const auto layer_count = static_cast<std::size_t>(LayerTable::kMaxLayers);
    for (std::size_t a = 0; a < layer_count; ++a) {
        if (layer_begin_[a] == layer_begin_[a + 1]) continue;
        const std::uint32_t touches = layers_.touch_mask(static_cast<int>(a));
        for (std::uint32_t rest = touches >> a << a; rest; rest &= rest - 1) {
            const auto b = static_cast<std::size_t>(std::countr_zero(rest));
            if (layer_begin_[b] == layer_begin_[b + 1]) continue;
            if (a == b)
                sweep_layer(layer_begin_[a], layer_begin_[a + 1]);
            else
                sweep_layers(layer_begin_[a], layer_begin_[a + 1], layer_begin_[b],
                             layer_begin_[b + 1]);
        }
    }

    // What movers ran into during their moves this frame, though they stopped a skin away.
    for (const MoverHit& h : mover_hits_) {
        const Slot& m = slots_[static_cast<std::size_t>(h.mover_slot)];
        const Slot& o = slots_[static_cast<std::size_t>(h.other_slot)];
        if (!m.alive() || !o.alive()) continue;
        Object* const m_object = &owners_[static_cast<std::size_t>(h.mover_slot)]->object();
        Object* const o_object = &owners_[static_cast<std::size_t>(h.other_slot)]->object();
        if (m_object->id() != h.mover_id || o_object->id() != h.other_id) continue;
        if (m_object == o_object || !layers_.touch(m.layer, o.layer)) continue;
        const bool m_first = h.mover_id < h.other_id;
        const Slot& a = m_first ? m : o;
        const Slot& b = m_first ? o : m;
        Contact c;
        Object* const a_object = m_first ? m_object : o_object;
        Object* const b_object = m_first ? o_object : m_object;
        c.a = a_object->id();
        c.b = b_object->id();
        c.trigger = o.trigger ? 1 : 0;
        c.a_layers = 1u << a.layer;
        c.b_layers = 1u << b.layer;
        c.object_a = a_object;
        c.object_b = b_object;
        // Every live slot was refreshed above.
        c.a_motion_left = a.center - a.previous_center;
        c.b_motion_left = b.center - b.previous_center;
        contacts_.push_back(c);
    }
    mover_hits_.clear();

    // One contact per pair of objects and kind, at its earliest moment.
    std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
        return PairKey{x.a, x.b, x.trigger} < PairKey{y.a, y.b, y.trigger};
    });
    std::size_t unique = 0;
    for (std::size_t i = 0; i < contacts_.size(); ++i) {
        const Contact& c = contacts_[i];
        if (unique > 0) {
            Contact& last = contacts_[unique - 1];
            if (last.a == c.a && last.b == c.b && last.trigger == c.trigger) {
                if (c.time < last.time) {
                    last.time = c.time;
                    last.a_motion_left = c.a_motion_left;
                    last.b_motion_left = c.b_motion_left;
                }
                last.a_layers |= c.a_layers;
                last.b_layers |= c.b_layers;
                continue;
            }
        }
        contacts_[unique++] = c;
    }
    contacts_.resize(unique);

    // The contacts that were not there at the previous step begin now.
    begins_.clear();
    next_previous_.clear();
    std::size_t p = 0;
    for (const Contact& c : contacts_) {
        const PairKey key{c.a, c.b, c.trigger};
        while (p < previous_.size() && previous_[p] < key) ++p;
        if (p == previous_.size() || previous_[p] != key) begins_.push_back(c);
        next_previous_.push_back(key);
    }
    previous_.swap(next_previous_);

    // The next refresh, or move, starts every key's path where it stands now.
    ++steps_;

    std::sort(begins_.begin(), begins_.end(), [](const Contact& x, const Contact& y) {
        if (x.time != y.time) return x.time < y.time;
        return PairKey{x.a, x.b, x.trigger} < PairKey{y.a, y.b, y.trigger};
    });
    for (std::size_t i = 0; i < begins_.size(); ++i) deliver(engine, begins_[i]);
}

void CollisionWorld::deliver(Engine& engine, const Contact& c) {
    Object& a = *c.object_a;
    Object& b = *c.object_b;
    auto live = [](const Object& o) { return !o.removed() && o.active_in_hierarchy(); };
    if (!live(a) || !live(b)) return;
    if (engine.events().enabled())
        engine.events().add(JsonLine()
                                .field("type", c.trigger ? "trigger" : "collision")
                                .field("a", c.a)
                                .field("b", c.b));
    auto tell = [&](Object& self, Object& other) {
        const auto& components = self.components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            if (!live(self)) return;
            if (c.trigger)
                components[i]->on_trigger_enter(other);
            else
                components[i]->on_collision_begin(other);
        }
    };
    tell(a, b);
    tell(b, a);
    // A shot ends only now, so that the target's handlers above saw it.
    auto stop = [&](Object& shot, std::uint32_t other_layers, Vec3 motion_left) {
        if (!live(shot)) return;
        auto* effect = shot.get_component<ProjectileEffect>();
        if (effect && (effect->stopped_mask_ & other_layers))
            effect->end_at(shot.world_position() - motion_left);
    };
    stop(a, c.b_layers, c.a_motion_left);
    stop(b, c.a_layers, c.b_motion_left);
}

// --- the character mover ----------------------------------------------------------------

namespace {

using Obstacles = std::vector<std::pair<std::int32_t, collision::Shape>>;

// A move under way: how far the mover has gone, and whether it has touched ground.
struct MoverMove {
    Vec3 total{0.0f};
    bool ground = false;
};

// Out of anything it already overlaps (moved into it by others, or placed inside): the
// deepest overlap first, a few times at most.
template <class Record>
void push_out(const Obstacles& obstacles, const Shape& body, MoverMove& move, Record&& record) {
    for (int step = 0; step < kPushOutSteps; ++step) {
        const Shape at = body.moved(move.total);
        float deepest = -kInfinity;
        collision::Separation worst;
        std::int32_t worst_slot = -1;
        for (const auto& [index, shape] : obstacles) {
            const collision::Separation sep = collision::separation(at, shape);
            const float depth = -sep.distance;
            if (depth > collision::kTouchTolerance && depth > deepest) {
                deepest = depth;
                worst = sep;
                worst_slot = index;
            }
        }
        if (worst_slot < 0) break;
        move.total += worst.normal * deepest;
        record(worst_slot);
        if (worst.normal.y >= kGroundNormalY) move.ground = true;
    }
}

// What the remaining displacement does after hitting a surface of normal `normal`: it slides
// along it, and along the crease with an earlier surface (or stops in a corner) rather than
// push back into one.
Vec3 slide_along(Vec3 left, float first_t, Vec3 normal, const Vec3* normals, int normal_count,
                 float length) {
    left *= 1.0f - first_t;
    left -= normal * glm::dot(left, normal);
    for (int j = 0; j < normal_count; ++j) {
        if (glm::dot(left, normals[j]) >= 0.0f) continue;
        const Vec3 crease = glm::cross(normals[j], normal);
        const float c2 = glm::dot(crease, crease);
        left = c2 > 1e-10f ? crease * (glm::dot(left, crease) / c2) : Vec3(0.0f);
    }
    for (int j = 0; j < normal_count; ++j)
        if (glm::dot(left, normals[j]) < -1e-6f * length) left = Vec3(0.0f);
    return left;
}

// Sweep, stop a skin away from the first thing in the way, slide along it; at most a few
// times per move, which covers floors, walls and the corners between them.
template <class Record>
void sweep_and_slide(const Obstacles& obstacles, const Shape& body, Vec3 displacement,
                     MoverMove& move, Record&& record) {
    Vec3 left = displacement;
    Vec3 normals[kSlideSteps];
    int normal_count = 0;
    for (int step = 0; step < kSlideSteps; ++step) {
        const float length2 = glm::dot(left, left);
        if (!(length2 > 1e-14f)) break;
        const float length = std::sqrt(length2);
        const Shape from = body.moved(move.total);
        float first_t = kInfinity;
        Vec3 first_normal(0.0f);
        std::int32_t first_slot = -1;
        for (const auto& [index, shape] : obstacles) {
            const collision::Sweep sw = collision::sweep(from, left, shape);
            // Touching but moving along or away from it: it does not stand in the way.
            if (!sw.hit || glm::dot(left, sw.normal) > -1e-6f * length) continue;
            if (sw.t < first_t) {
                first_t = sw.t;
                first_normal = sw.normal;
                first_slot = index;
            }
        }
        if (first_slot < 0) {
            move.total += left;
            break;
        }
        move.total += left * first_t;
        record(first_slot);
        if (first_normal.y >= kGroundNormalY) move.ground = true;
        left = slide_along(left, first_t, first_normal, normals, normal_count, length);
        normals[normal_count++] = first_normal;
    }
}

// Sliding over the seam between two floor boxes lifts the capsule a hair (their edges meet it
// at a slant): it moves down onto the ground found within a skin below.
void settle_on_ground(const Obstacles& obstacles, const Shape& body, float skin, MoverMove& move) {
    const Shape at = body.moved(move.total);
    const Vec3 down(0.0f, -skin, 0.0f);
    float settle = kInfinity;
    for (const auto& [index, shape] : obstacles) {
        const collision::Sweep sw = collision::sweep(at, down, shape);
        if (sw.hit && sw.normal.y >= kGroundNormalY) settle = std::min(settle, sw.t);
    }
    if (settle < kInfinity) move.total += down * settle;
}

// Standing on something counts even when the move did not press into it: ground within half
// a skin below.
bool stands_on_ground(const Obstacles& obstacles, const Shape& at, float skin) {
    for (const auto& [index, shape] : obstacles) {
        const collision::Separation sep = collision::separation(at, shape);
        if (sep.distance <= 0.5f * skin && sep.normal.y >= kGroundNormalY) return true;
    }
    return false;
}

}  // namespace

void CollisionWorld::gather_obstacles(const CharacterMover& mover, const Aabb& reach) {
    query(reach, mover.blocking_mask_, candidates_);
    obstacles_.clear();
    const Object* self = &mover.object();
    for (std::int32_t index : candidates_) {
        const Slot& s = slots_[static_cast<std::size_t>(index)];
        const Component* owner = owners_[static_cast<std::size_t>(index)];
        if (s.trigger || !((mover.blocking_mask_ >> s.layer) & 1u) ||
            is_within(&owner->object(), self))
            continue;
        obstacles_.emplace_back(
            index, s.kind == Kind::mover ? static_cast<const CharacterMover*>(owner)->world_shape()
                                         : static_cast<const Collider*>(owner)->world_shape());
    }
}

void CollisionWorld::move_mover(CharacterMover& mover, Vec3 displacement) {
    Object& self = mover.object();
    const std::uint64_t frame = self.engine().frame_count();
    if (refreshed_frame_ != frame) refresh(frame);
    if (!tree_valid_) build_query_tree();

    const float skin = mover.skin_width;
    const Shape body = mover.world_shape().inflated(skin);
    gather_obstacles(mover, body.bounds().merged(body.moved(displacement).bounds()).grown(skin));

    const std::int32_t own = mover.slot_;
    auto record = [&](std::int32_t other) {
        mover_hits_.push_back(MoverHit{own, other, self.id(),
                                       owners_[static_cast<std::size_t>(other)]->object().id()});
    };
    MoverMove move;
    push_out(obstacles_, body, move, record);
    sweep_and_slide(obstacles_, body, displacement, move, record);
    // A mover that walked on ground and did not move up settles back onto it.
    if (move.ground && displacement.y <= 0.0f) settle_on_ground(obstacles_, body, skin, move);
    if (!move.ground) move.ground = stands_on_ground(obstacles_, body.moved(move.total), skin);

    self.set_world_position(self.world_position() + move.total);
    mover.touched_ground_ = move.ground;
    if (own >= 0) loose_.push_back(own);
}

}  // namespace platform
