// The collider, character mover and projectile effect components, their scene fields, and
// installing the collision world.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/core/scene_file.hpp"
#include "platform/physics/physics.hpp"

namespace platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The world a registered collider is in: the engine's, which watches its objects.
CollisionWorld* registered_world(const Component& c) { return CollisionWorld::of(c.engine()); }

// For code that cannot go on without a collision world: the throw names the component type and
// leaves the field empty, because the fault is the engine's set-up and not one value. Callers that
// can do without a world use registered_world and test for null.
CollisionWorld& world_of(const Component& c, const char* type) {
    auto* world = CollisionWorld::of(c.engine());
    if (!world)
        throw FieldFault(type, "", "this engine has no collision world (install_physics_system)");
    return *world;
}

// Turns a layer name into its index in the table, or throws a FieldFault on the given field, so a
// returned index is 0 or more. An empty table gets its own message that names the table's source,
// since a list of known layers would have nothing in it.
int resolve_layer(const Component& c, const char* type, const char* field,
                  const std::string& name) {
    const LayerTable& table = world_of(c, type).layers();
    const int index = table.index(name);
    if (index < 0 && table.names().empty())
        throw FieldFault(type, field,
                         "unknown layer " + quote(name) +
                             ": this assets folder has no layer table (" +
                             file_shown(table.source()) + ")");
    if (index < 0)
        throw FieldFault(type, field,
                         "unknown layer " + quote(name) + " (layers: " + table.names_text() + ")");
    return index;
}

// The layer table's default for a field the scene left out; refused when the table has none.
template <class Default>
const Default& table_default(const Component& c, const char* type, const char* field,
                             const Default& value, bool given) {
    // The value is handed back by reference and not copied, so whatever the caller passes must
    // outlive the call. With given false this function does not return: both paths below throw,
    // one for an empty table and one for a table without this default.
    if (given) return value;
    const LayerTable& table = world_of(c, type).layers();
    if (table.names().empty())
        throw FieldFault(type, field,
                         "no layer given, and this assets folder has no layer table (" +
                             file_shown(table.source()) + ")");
    throw FieldFault(type, field,
                     std::string("no layer given, and the layer table (") +
                         file_shown(table.source()) + ") has no default for it (\"defaults\": {" +
                         quote(type) + ": {" + quote(field) + ": ...}})");
}

const std::string& default_collider_layer(const Component& c) {
    const auto& d = world_of(c, "Collider").layers().defaults();
    return table_default(c, "Collider", "layer", d.collider_layer, !d.collider_layer.empty());
}
const std::string& default_mover_layer(const Component& c) {
    const auto& d = world_of(c, "CharacterMover").layers().defaults();
    return table_default(c, "CharacterMover", "layer", d.mover_layer, !d.mover_layer.empty());
}
const std::vector<std::string>& default_mover_blocking(const Component& c) {
    // Here an optional marks absence, so a default that is present but empty is accepted. For the
    // single layer names above, an empty string means there is no default.
    const auto& d = world_of(c, "CharacterMover").layers().defaults().mover_blocking_layers;
    // Gives the reference something to bind to when there is no default. It does not reach the
    // caller, because table_default throws in that case.
    static const std::vector<std::string> none;
    return table_default(c, "CharacterMover", "blocking_layers", d ? *d : none, d.has_value());
}

// Builds a bit mask in which bit i stands for the layer at index i: names at indexes 0 and 3 give
// 1 | 8 = 9, and an empty list gives 0. The shift needs indexes below 32. One unknown name throws,
// so no partial mask comes back.
std::uint32_t resolve_layers(const Component& c, const char* type, const char* field,
                             const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (const auto& n : names) mask |= 1u << resolve_layer(c, type, field, n);
    return mask;
}

// Like check_layer_list, returns an empty string for an acceptable value and the complaint
// otherwise. Only the JSON form is judged here; whether the table knows the name is left to
// resolve_layer.
std::string check_layer_name(const json& v) {
    if (v.is_string() && !v.get<std::string>().empty()) return {};
    return "expected a layer name, got " + shown(v);
}

std::string check_layer_list(const json& v) {
    if (!v.is_array()) return "expected a list of layer names, got " + shown(v);
    std::set<std::string> seen;
    for (const auto& item : v) {
        if (!item.is_string() || item.get<std::string>().empty())
            return "expected a list of layer names, got " + shown(item) + " in it";
        // insert reports false in second when the name is already in the set, which is how a
        // repeat is found. An empty list passes.
        if (!seen.insert(item.get<std::string>()).second)
            return "layer " + quote(item.get<std::string>()) + " is listed twice";
    }
    return {};
}

// What the layer fields take, for the schema.
json layer_schema() {
    return {{"type", "string"},
            {"minLength", 1},
            {"description", "a layer of the layer table (settings/physics.json)"}};
}
json layer_list_schema() {
    return {{"type", "array"},
            {"items", layer_schema()},
            {"uniqueItems", true},
            {"description", "layers of the layer table (settings/physics.json)"}};
}

// A layer field that a scene may leave out: its description says where the layer comes from.
json defaulted(json schema, const std::string& type, const std::string& field) {
    // The schema comes in by value, so only this copy is extended. It must already hold a
    // "description" string, or get throws.
    schema["description"] = schema["description"].get<std::string>() +
                            "; when left out, taken from the layer table's \"defaults\": {\"" +
                            type + "\": {\"" + field +
                            "\": ...}} (a scene is refused where the table gives none)";
    return schema;
}

std::vector<std::string> layer_list(const json& v) {
    std::vector<std::string> out;
    for (const auto& item : v) out.push_back(item.get<std::string>());
    return out;
}

}  // namespace

// --- Collider ---------------------------------------------------------------------------

void Collider::describe(FieldList<Collider>& f) {
    // Scene fields are set before the collider is registered: straight into its members.
    f.add_choice("shape", &Collider::shape_,
                 {{"box", Shape::box}, {"sphere", Shape::sphere}, {"capsule", Shape::capsule}})
        .add("size", &Collider::size_)
        .add("radius", &Collider::radius_)
        .add("height", &Collider::height_)
        .add("center", &Collider::center_)
        .add_custom(
            "layer", defaulted(layer_schema(), "Collider", "layer"), check_layer_name,
            [](Collider& c, const json& v) {
                // Only the index is stored, and the name is looked up from it when the field is
                // written out. Resolving needs the table, so the collision world has to be
                // installed before this field is set.
                c.layer_index_ = resolve_layer(c, "Collider", "layer", v.get<std::string>());
            },
            [](const Collider& c) { return json(c.layer_index_ >= 0 ? c.layer_name() : ""); })
        .add("trigger", &Collider::trigger);
}

// Changes nothing and reports the first fault by throwing. Only the measures that the chosen shape
// uses are tested, so a sphere with a negative height passes.
void Collider::check() const {
    world_of(*this, "Collider");
    if (shape_ == Shape::box && (size_.x < 0.0f || size_.y < 0.0f || size_.z < 0.0f))
        throw FieldFault("Collider", "size", "a box size cannot be negative");
    // Written as a negated comparison so that NaN is refused along with zero and negative radii.
    if (shape_ != Shape::box && !(radius_ > 0.0f))
        throw FieldFault("Collider", "radius", "the radius must be more than 0");
    if (shape_ == Shape::capsule && height_ < 0.0f)
        throw FieldFault("Collider", "height", "the height cannot be negative");
    // The index is dropped; the call is made for its throw, so that a missing or unknown default
    // shows up here. on_create does the same lookup and keeps the result.
    if (layer_index_ < 0) resolve_layer(*this, "Collider", "layer", default_collider_layer(*this));
}

void Collider::on_create() {
    world_of(*this, "Collider");
    // A layer set by the scene wins over the table's default. This must happen before on_enable,
    // which passes the index to the world as it is.
    if (layer_index_ < 0)
        layer_index_ = resolve_layer(*this, "Collider", "layer", default_collider_layer(*this));
}

// Registers with the collider argument filled and the mover argument null, the reverse of
// CharacterMover::on_enable. The slot number is kept because on_disable and sizes_changed use it
// to refer to this entry.
void Collider::on_enable() {
    if (CollisionWorld* world = registered_world(*this))
        slot_ = world->add_slot(object(), this, nullptr, layer_index_, trigger);
}

// A negative index turns into a huge unsigned value, so at() throws for a collider whose layer is
// still unset. The scene field's getter tests for that first.
const std::string& Collider::layer_name() const {
    return world_of(*this, "Collider").layers().names().at(static_cast<std::size_t>(layer_index_));
}

void Collider::on_disable() {
    if (slot_ >= 0)
        if (CollisionWorld* world = registered_world(*this)) world->remove_slot(slot_);
    // Reset even when the world is gone, so that a second call, or a later size change, does not
    // use a slot number that has been given up.
    slot_ = -1;
}

// The setters store the member first and notify second, because the world is told only the slot
// number and not the new value.
void Collider::set_shape(Shape shape) {
    shape_ = shape;
    sizes_changed();
}
void Collider::set_size(Vec3 size) {
    size_ = size;
    sizes_changed();
}
void Collider::set_radius(float radius) {
    radius_ = radius;
    sizes_changed();
}
void Collider::set_height(float height) {
    height_ = height;
    sizes_changed();
}
void Collider::set_center(Vec3 center) {
    center_ = center;
    sizes_changed();
}

// A negative slot means the collider is not registered; the setters then only store their value.
void Collider::sizes_changed() {
    if (slot_ >= 0)
        if (CollisionWorld* world = registered_world(*this)) world->sizes_changed(slot_);
}

// --- CharacterMover ---------------------------------------------------------------------

void CharacterMover::describe(FieldList<CharacterMover>& f) {
    f.add("radius", &CharacterMover::radius)
        .add("height", &CharacterMover::height)
        .add("center", &CharacterMover::center)
        .add_custom(
            "layer", defaulted(layer_schema(), "CharacterMover", "layer"), check_layer_name,
            [](CharacterMover& m, const json& v) {
                // Unlike Collider, the mover keeps the name as well as the index. The getter can
                // then write it without the table, and on_enable can resolve it again.
                m.layer_ = v.get<std::string>();
                m.layer_index_ = resolve_layer(m, "CharacterMover", "layer", m.layer_);
            },
            [](const CharacterMover& m) { return json(m.layer_); })
        .add_custom(
            "blocking_layers", defaulted(layer_list_schema(), "CharacterMover", "blocking_layers"),
            check_layer_list,
            [](CharacterMover& m, const json& v) {
                m.blocking_layers_ = layer_list(v);
                m.blocking_mask_ =
                    resolve_layers(m, "CharacterMover", "blocking_layers", *m.blocking_layers_);
            },
            [](const CharacterMover& m) {
                // Writes an empty list both for a field that was left out and for one given as
                // empty; only the optional itself tells the two apart.
                return m.blocking_layers_ ? json(*m.blocking_layers_) : json::array();
            })
        .add("skin_width", &CharacterMover::skin_width)
        .runtime("touched_ground", &CharacterMover::touched_ground_);
}

void CharacterMover::check() const {
    world_of(*this, "CharacterMover");
    if (!(radius > 0.0f))
        throw FieldFault("CharacterMover", "radius", "the radius must be more than 0");
    if (height < 0.0f)
        throw FieldFault("CharacterMover", "height", "the height cannot be negative");
    // The skin must be thinner than the radius: with a radius of 0.5, a skin of 0.02 passes while
    // 0 and 0.5 are refused. The negated comparisons also catch NaN.
    if (!(skin_width > 0.0f) || !(skin_width < radius))
        throw FieldFault("CharacterMover", "skin_width",
                         "the skin width must be more than 0 and less than the radius");
    // Both results are dropped, as the lookups are made for their throws. The table's default is
    // consulted only where the mover has no value of its own, so a table without defaults is no
    // fault for a mover that names its layers.
    resolve_layer(*this, "CharacterMover", "layer",
                  layer_.empty() ? default_mover_layer(*this) : layer_);
    resolve_layers(*this, "CharacterMover", "blocking_layers",
                   blocking_layers_ ? *blocking_layers_ : default_mover_blocking(*this));
}

// Fills the gaps from the table's defaults first, then resolves the names, so index and mask
// always come from the stored names. The world pointer is kept for on_enable, on_disable and move,
// so the world must live as long as they may run.
void CharacterMover::on_create() {
    world_ = &world_of(*this, "CharacterMover");
    if (layer_.empty()) layer_ = default_mover_layer(*this);
    if (!blocking_layers_) blocking_layers_ = default_mover_blocking(*this);
    layer_index_ = resolve_layer(*this, "CharacterMover", "layer", layer_);
    blocking_mask_ = resolve_layers(*this, "CharacterMover", "blocking_layers", *blocking_layers_);
}

void CharacterMover::on_enable() {
    if (!world_) return;
    // Resolved from the name at each enabling, so the slot is added under the layer that layer_
    // names at that moment.
    layer_index_ = resolve_layer(*this, "CharacterMover", "layer", layer_);
    slot_ = world_->add_slot(object(), nullptr, this, layer_index_, false);
}

void CharacterMover::on_disable() {
    if (world_ && slot_ >= 0) world_->remove_slot(slot_);
    slot_ = -1;
}

void CharacterMover::move(Vec3 displacement) {
    // Without a slot, or once the object is removed, nothing moves. The ground flag is cleared so
    // that an earlier contact is not still reported.
    if (!world_ || slot_ < 0 || object().removed()) {
        touched_ground_ = false;
        return;
    }
    world_->move_mover(*this, displacement);
}

// --- ProjectileEffect -------------------------------------------------------------------

void ProjectileEffect::describe(FieldList<ProjectileEffect>& f) {
    f.add("speed", &ProjectileEffect::speed)
        .add("lifetime", &ProjectileEffect::lifetime)
        .add("impact", &ProjectileEffect::impact)
        .add_custom(
            "stopped_by", layer_list_schema(), check_layer_list,
            [](ProjectileEffect& p, const json& v) {
                // Only the mask is kept, so the names written out by stopped_by() come in table
                // order and not in the order the scene listed them. This field has no default in
                // the layer table.
                p.stopped_mask_ =
                    resolve_layers(p, "ProjectileEffect", "stopped_by", layer_list(v));
            },
            [](const ProjectileEffect& p) { return json(p.stopped_by()); })
        .runtime("age", &ProjectileEffect::age_)
        .runtime("move_vector", &ProjectileEffect::move_vector_);
}

// A speed of zero is allowed, but the lifetime must be positive; its negated comparison refuses
// NaN too.
void ProjectileEffect::check() const {
    if (speed < 0.0f) throw FieldFault("ProjectileEffect", "speed", "the speed cannot be negative");
    if (!(lifetime > 0.0f))
        throw FieldFault("ProjectileEffect", "lifetime",
                         "the lifetime must be more than 0 seconds");
}

std::vector<std::string> ProjectileEffect::stopped_by() const {
    std::vector<std::string> names;
    // Returns before the world is asked for, so a projectile with an empty mask can be written out
    // in an engine that has no collision world.
    if (!stopped_mask_) return names;
    // Bit i selects the name at index i: a mask of 5 gives the first and third layers of the
    // table.
    const auto& table = world_of(*this, "ProjectileEffect").layers().names();
    for (std::size_t i = 0; i < table.size(); ++i)
        if ((stopped_mask_ >> i) & 1u) names.push_back(table[i]);
    return names;
}

// Ages first and moves second. With a lifetime of 0.25 and steps of 0.1, it moves at ages 0.1 and
// 0.2, then ends at 0.3 where it stands, without a third move.
void ProjectileEffect::on_update() {
    Object& o = object();
    const float dt = engine().delta_time();
    age_ += dt;
    if (age_ >= lifetime) {
        end_at(o.world_position());
        return;
    }
    // The length of move_vector_ scales the step as well: speed 10, a step of 0.1 and the vector
    // (0, 0, 1) give 1 unit along z.
    o.set_world_position(o.world_position() + move_vector_ * (speed * dt));
}

void ProjectileEffect::end_at(Vec3 position) {
    Object& o = object();
    // Makes a repeated end harmless: once the object is removed, no second impact is spawned.
    if (o.removed()) return;
    Engine& e = engine();
    if (impact) e.spawn(*impact, position);
    // Asked again because spawn has run since the first test, and the object must not be removed
    // twice.
    if (!o.removed()) e.remove(o);
}

// --- registration -----------------------------------------------------------------------

void register_physics_components(ComponentRegistry& registry) {
    // These names are the same strings the components pass to FieldFault, so a rename has to be
    // made in both places.
    registry.add<Collider>("Collider");
    registry.add<CharacterMover>("CharacterMover");
    registry.add<ProjectileEffect>("ProjectileEffect");
}

void install_physics_system(Engine& engine) {
    // A second call keeps the world already installed, along with the slots registered in it.
    if (engine.system<CollisionWorld>()) return;
    const fs::path settings = engine.config().assets_dir / "settings";
    const fs::path file = settings / "physics.json";
    std::error_code ec;
    // No settings folder at all is accepted, and the world is installed with a table marked as
    // missing. A folder without physics.json is an error instead. With the error code overload, a
    // failed query counts as absent and does not throw.
    if (!fs::exists(settings, ec)) {
        engine.add_system(std::make_unique<CollisionWorld>(LayerTable::missing(file.string())));
        return;
    }
    if (!fs::is_regular_file(file, ec))
        throw SceneError(file_shown(file.string()) +
                         ": the layer table is missing; the settings folder needs physics.json "
                         "({\"layers\": [...], \"touch\": {...}})");
    const std::string source = file.string();
    const json table = parse_json_text(read_text_file(file), source);
    // The table is parsed before add_system is called, so if parsing throws, the engine is left
    // without a collision world and not with a half-built one.
    engine.add_system(std::make_unique<CollisionWorld>(LayerTable::parse(table, source)));
}

}  // namespace platform
