#include "platform/core/engine.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/core/fetch.hpp"

namespace platform {
namespace fs = std::filesystem;

Engine::Engine(const ComponentRegistry& registry, EngineConfig config)
    : registry_(registry),
      config_(std::move(config)),
      log_(events_),
      diagnostics_(events_),
      gui_(events_),
      frame_seconds_(config_.frame_seconds),
      screen_width_(config_.screen_width),
      screen_height_(config_.screen_height),
      pixels_per_unit_(config_.pixels_per_unit) {
    templates_.load_folder(config_.assets_dir / "templates", registry_, config_.assets_dir);
}

Engine::~Engine() { clear_scene(); }

LoadContext Engine::load_context() const {
    return LoadContext{registry_, templates_, config_.assets_dir};
}

const Template* Engine::find_template(std::string_view name) const {
    if (scene_blueprint_)
        for (const auto& t : scene_blueprint_->local_templates)
            if (t->name() == name) return t.get();
    return templates_.find(name);
}

std::optional<fs::path> Engine::scene_file(int build_index) const {
    const fs::path folder = config_.assets_dir / "scenes";
    std::error_code ec;
    if (build_index < 0 || !fs::is_directory(folder, ec)) return std::nullopt;
    const std::string prefix = std::to_string(build_index) + "-";
    std::optional<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".json" && name.rfind(prefix, 0) == 0) {
            if (found)
                throw SceneError(folder.string() + ": two scene files for build index " +
                                 std::to_string(build_index) + ": " + found->filename().string() +
                                 " and " + name);
            found = entry.path();
        }
    }
    return found;
}

void Engine::open_scene(int build_index) {
    const auto file = scene_file(build_index);
    if (!file)
        throw SceneError((config_.assets_dir / "scenes").string() +
                         ": no scene file for build index " + std::to_string(build_index) +
                         " (expected " + std::to_string(build_index) + "-<name>.json)");
    open_scene_blueprint(parse_scene_file(*file, load_context()), build_index);
}

void Engine::open_scene_file(const fs::path& file) {
    open_scene_blueprint(parse_scene_file(file, load_context()), -1);
}

void Engine::open_scene_blueprint(std::unique_ptr<SceneBlueprint> blueprint, int build_index) {
    // Everything the scene builds, now or later (its objects, its own templates and the shared
    // ones), is checked before the running scene is left: a fault stops the load here.
    if (!shared_templates_checked_) {
        templates_.for_each([&](const Template& t) { check_template(t); });
        shared_templates_checked_ = true;
    }
    for (const auto& t : blueprint->local_templates) check_template(*t);
    {
        std::vector<const ObjectBlueprint*> roots;
        for (const auto& o : blueprint->objects) roots.push_back(&o);
        check_trees(roots, blueprint->source);
    }
    clear_scene();
    scene_blueprint_ = std::move(blueprint);
    scene_index_ = build_index;
    ++scene_generation_;
    std::vector<const ObjectBlueprint*> roots;
    for (const auto& o : scene_blueprint_->objects) roots.push_back(&o);
    instantiate(roots, nullptr, "", std::nullopt, scene_blueprint_->source);
}

const std::string& Engine::scene_title() const {
    static const std::string none;
    return scene_blueprint_ ? scene_blueprint_->title : none;
}

void Engine::load_scene(int build_index) { pending_load_ = build_index; }

void Engine::clear_scene() {
    // The load event stands for the old scene's removal; no remove event per object.
    const bool recording = events_.enabled();
    events_.set_enabled(false);
    for (const auto& o : objects_)
        if (o && !o->removed_ && !o->parent_) remove_now(*o);
    events_.set_enabled(recording);
    objects_.clear();
    kept_removed_.clear();
    object_ids_.clear();
    removed_ids_.clear();
    kept_since_release_ = false;
    unstarted_.clear();
    updaters_.clear();
    updater_ids_.clear();
    followers_.clear();
    follower_ids_.clear();
    object_holes_ = updater_holes_ = follower_holes_ = 0;
    gui_components_.clear();
    delayed_.clear();
    gui_.reset();
    // The scene's own templates go with it; their addresses may be a new scene's.
    clone_names_.clear();
    scene_blueprint_.reset();
}

std::uint32_t Engine::shared_name(std::string name) {
    const auto [it, added] =
        names_.try_emplace(std::move(name), static_cast<std::uint32_t>(name_list_.size()));
    if (added) name_list_.push_back(&it->first);
    return it->second;
}

bool Engine::forget_names() {
    // The scene's objects are all gone once objects_ and kept_removed_ are empty (the check's
    // own are gone with it); clone_names_ goes with the scene.
    if (!objects_.empty() || !kept_removed_.empty() || !clone_names_.empty()) return false;
    names_.clear();
    name_list_.clear();
    return true;
}

Object& Engine::new_object(std::string name) { return new_object(shared_name(std::move(name))); }

Object& Engine::new_object(std::uint32_t name) {
    object_ids_.push_back(next_id_);
    objects_.push_back(std::make_unique<Object>(*this, next_id_++, name));
    return *objects_.back();
}

std::uint32_t Engine::clone_name(const ObjectBlueprint& root, const std::string& suffix) {
    // Spawns repeat the same few templates thousands of times: their names are made once.
    if (suffix != kCloneSuffix) return shared_name(root.name + suffix);
    const auto [it, added] = clone_names_.try_emplace(&root, 0);
    if (added) it->second = shared_name(root.name + suffix);
    return it->second;
}

namespace {

// A fault of component number `index` of `object`, as the file counts the object and with the
// line and column of what it names: a FieldFault keeps the component and field it names; any
// other SceneError is taken as the component's and field's at hand.
SceneError component_fault(const std::string& file,
                           const std::vector<std::pair<const ObjectBlueprint*, Object*>>& order,
                           const ObjectBlueprint& object, std::size_t index,
                           const std::string& field, const SceneError& error) {
    std::string component = object.components[index].type->name;
    std::string named_field = field;
    std::string reason = error.what();
    if (const auto* f = dynamic_cast<const FieldFault*>(&error)) {
        reason = f->reason();
        if (!f->component().empty() && f->component() != component) {
            // Another component of the object, where it has one of that type.
            component = f->component();
            index = kNoComponent;
            for (std::size_t i = 0; i < object.components.size(); ++i)
                if (object.components[i].type->name == component) {
                    index = i;
                    break;
                }
        }
        if (!f->component().empty()) named_field = f->field();
    }
    std::vector<const ObjectBlueprint*> trees;
    trees.reserve(order.size());
    for (const auto& entry : order) trees.push_back(entry.first);
    return SceneError(SceneFault{file, object.place, component, named_field,
                                 build_fault_position(trees, object, index, named_field)}
                          .message(reason));
}

}  // namespace

void Engine::set_fields_and_check(const BuildOrder& order, const BuiltObjects& built,
                                  const std::string& file) {
    for (const auto& [blueprint, object] : order) {
        for (std::size_t i = 0; i < blueprint->components.size(); ++i) {
            Component& c = *object->components()[i];
            const ComponentBlueprint& component = blueprint->components[i];
            for (const FieldBlueprint& f : component.fields) {
                try {
                    if (f.target) {
                        Object* target = built.at(f.target);
                        if (target != object) target->referenced_ = true;
                        if (f.desc->kind == FieldKind::object_ref)
                            f.desc->assign(c, FieldValue{target});
                        else
                            f.desc->assign(
                                c, FieldValue{target->get_component(*f.desc->component_type)});
                    } else {
                        f.desc->assign(c, f.value);
                    }
                } catch (const SceneError& e) {
                    throw component_fault(file, order, *blueprint, i, f.desc->name, e);
                }
            }
        }
    }
    for (const auto& [blueprint, object] : order) {
        for (std::size_t i = 0; i < blueprint->components.size(); ++i) {
            try {
                object->components()[i]->check();
            } catch (const SceneError& e) {
                throw component_fault(file, order, *blueprint, i, "", e);
            }
        }
    }
}

std::vector<std::unique_ptr<Component>> Engine::new_components(const ObjectBlueprint& blueprint,
                                                               Object& o) {
    std::vector<std::unique_ptr<Component>> components;
    components.reserve(blueprint.components.size());
    for (const auto& cs : blueprint.components) {
        auto c = cs.type->create();
        c->object_ = &o;
        c->type_ = cs.type;
        components.push_back(std::move(c));
    }
    return components;
}

void Engine::check_trees(const std::vector<const ObjectBlueprint*>& roots,
                         const std::string& file) {
    // A trial build on objects the engine does not know: fields set and checked, nothing
    // created, enabled or registered anywhere.
    std::vector<std::unique_ptr<Object>> scratch;
    BuiltObjects built;
    BuildOrder order;
    std::function<void(const ObjectBlueprint&)> build = [&](const ObjectBlueprint& blueprint) {
        scratch.push_back(std::make_unique<Object>(*this, 0, blueprint.name));
        Object& o = *scratch.back();
        std::vector<std::unique_ptr<Component>> components = new_components(blueprint, o);
        o.adopt_components(components);
        built[&blueprint] = &o;
        order.emplace_back(&blueprint, &o);
        for (const auto& child : blueprint.children) build(child);
    };
    for (const ObjectBlueprint* r : roots) build(*r);
    set_fields_and_check(order, built, file);
}

void Engine::check_template(const Template& t) { check_trees({&t.root()}, t.source()); }

std::vector<Object*> Engine::instantiate(const std::vector<const ObjectBlueprint*>& roots,
                                         Object* parent, const std::string& root_suffix,
                                         std::optional<std::pair<Vec3, Quat>> root_placement,
                                         const std::string& file) {
    BuiltObjects built;
    BuildOrder order;
    // Called with itself, to build the children: no function object to allocate per spawn.
    const auto build = [&](const auto& self, const ObjectBlueprint& blueprint, Object* into,
                           bool root) -> void {
        Object& o = root && !root_suffix.empty() ? new_object(clone_name(blueprint, root_suffix))
                                                 : new_object(blueprint.name);
        o.active_ = blueprint.active;
        o.local_position_ = blueprint.position;
        o.local_rotation_ = blueprint.rotation;
        o.local_scale_ = blueprint.scale;
        if (root && root_placement) {
            o.local_position_ = root_placement->first;
            o.local_rotation_ = root_placement->second;
        }
        if (into) {
            o.parent_ = into;
            if (!into->children_) into->children_ = std::make_unique<std::vector<Object*>>();
            into->children_->push_back(&o);
        }
        std::vector<std::unique_ptr<Component>> components = new_components(blueprint, o);
        for (const auto& c : components) {
            const ComponentType& type = *c->type_;
            unstarted_.push_back(c.get());
            if (type.has_update && type.update_phase == UpdatePhase::follow) {
                followers_.push_back(c.get());
                follower_ids_.push_back(o.id());
            } else if (type.has_update) {
                updaters_.push_back(c.get());
                updater_ids_.push_back(o.id());
            }
            if (type.has_gui) gui_components_.push_back(c.get());
        }
        o.adopt_components(components);
        built[&blueprint] = &o;
        order.emplace_back(&blueprint, &o);
        for (const auto& child : blueprint.children) self(self, child, &o, false);
    };
    for (const ObjectBlueprint* r : roots) build(build, *r, parent, true);
    if (!root_suffix.empty())
        for (const ObjectBlueprint* r : roots) {
            const Object& o = *built.at(r);
            if (events_.enabled())
                events_.add(
                    JsonLine().field("type", "spawn").field("id", o.id()).field("name", o.name()));
        }

    // Every field of every new object is set, and checked, before any of them hears of its
    // creation.
    set_fields_and_check(order, built, file);
    for (auto& [blueprint, o] : order) {
        for (std::size_t i = 0; i < o->components().size() && !o->removed_; ++i) {
            Component& c = *o->components()[i];
            c.created_ = true;
            c.on_create();
            if (!o->removed_ && o->active_in_hierarchy() && !c.enabled_) {
                c.enabled_ = true;
                c.on_enable();
            }
        }
    }
    std::vector<Object*> new_roots;
    for (const ObjectBlueprint* r : roots) new_roots.push_back(built.at(r));
    return new_roots;
}

Object& Engine::spawn(const Template& t, Vec3 position, Quat rotation) {
    if (max_objects_ != 0) {
        const std::size_t held = object_count();
        if (held >= max_objects_)
            throw SceneError(t.source() + ": spawning \"" + t.name() +
                             "\": the scene already holds " + std::to_string(held) +
                             " objects, and at most " + std::to_string(max_objects_) +
                             " are allowed here");
    }
    return *instantiate({&t.root()}, nullptr, kCloneSuffix, std::make_pair(position, rotation),
                        t.source())
                .front();
}

void Engine::enable_tree(Object& object) {
    if (object.removed_ || !object.active_) return;
    for (auto& c : object.components()) {
        if (object.removed_ || !object.active_in_hierarchy()) return;
        if (c->created_ && !c->enabled_) {
            c->enabled_ = true;
            c->on_enable();
        }
    }
    const std::vector<Object*> children = object.children();
    for (Object* child : children) enable_tree(*child);
}

void Engine::disable_tree(Object& object) {
    // Most of a removed object's components have not been read since it was made: all are
    // asked for at once, rather than one miss after the other.
    const auto components = object.components();
    for (const auto& c : components) fetch_ahead(c.get(), sizeof(Component));
    for (const auto& c : components) {
        if (c->enabled_) {
            c->enabled_ = false;
            c->on_disable();
        }
    }
    if (object.children().empty()) return;
    const std::vector<Object*> children = object.children();
    for (Object* child : children) disable_tree(*child);
}

void Engine::set_active(Object& object, bool active) {
    if (object.removed_ || object.active_ == active) return;
    if (!active) {
        const bool was_live = object.active_in_hierarchy();
        object.active_ = false;
        if (was_live) disable_tree(object);
    } else {
        object.active_ = true;
        if (object.active_in_hierarchy()) enable_tree(object);
    }
    // The hooks above may have turned the tree on or off again on their way: what it holds
    // is worked out from what they left. Under an inactive parent nothing in it runs, before
    // as after.
    if (!object.parent_ || object.parent_->active_in_hierarchy()) refresh_runs(object);
}

bool Engine::runs_now(const Component& c) {
    const Object& o = *c.object_;
    return c.enabled_ && c.started_ && !o.removed_ && o.active_in_hierarchy();
}

void Engine::refresh_runs(Object& object) {
    for (const auto& c : object.components()) c->runs_ = runs_now(*c);
    for (Object* child : object.children()) refresh_runs(*child);
}

bool Engine::updaters_agree() const {
    for (const auto* list : {&updaters_, &followers_})
        for (const Component* c : *list)
            if (c && c->runs_ != runs_now(*c)) return false;
    return true;
}

void Engine::remove(Object& object) {
    if (object.removed_) return;
    remove_now(object);
}

bool Engine::mark_removed(Object& object) {
    object.removed_ = true;
    for (const auto& c : object.components()) c->runs_ = false;
    removed_ids_.push_back(object.id());
    bool referenced = object.referenced_;
    for (auto& s : systems_) s->on_object_removed(object);
    for (Object* child : object.children()) referenced = mark_removed(*child) || referenced;
    return referenced;
}

void Engine::remove_now(Object& object) {
    disable_tree(object);
    if (mark_removed(object)) {
        const auto keep = [](const auto& self, Object& o) -> void {
            o.kept_ = true;
            for (Object* child : o.children()) self(self, *child);
        };
        keep(keep, object);
        kept_since_release_ = true;
    }
    if (object.parent_) {
        auto& siblings = *object.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    }
    if (events_.enabled()) events_.add(JsonLine().field("type", "remove").field("id", object.id()));
}

void Engine::remove_after(Object& object, float seconds) {
    if (object.removed_) return;
    delayed_.push_back(
        DelayedRemoval{time_ + std::max(0.0f, seconds), delayed_order_++, object.id()});
}

std::vector<Object*> Engine::objects() const {
    std::vector<Object*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (o && !o->removed_) out.push_back(o.get());
    return out;
}

std::size_t Engine::object_count() const {
    return static_cast<std::size_t>(std::count_if(objects_.begin(), objects_.end(),
                                                  [](const auto& o) { return o && !o->removed_; }));
}

Object* Engine::find_object(ObjectId id) const {
    const auto it = std::lower_bound(object_ids_.begin(), object_ids_.end(), id);
    if (it == object_ids_.end() || *it != id) return nullptr;
    Object* o = objects_[static_cast<std::size_t>(it - object_ids_.begin())].get();
    return o && !o->removed_ ? o : nullptr;
}

Object* Engine::find_object(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && !o->removed_ && o->name() == name) return o.get();
    return nullptr;
}

void Engine::set_screen(int width, int height, float pixels_per_unit) {
    const bool changed =
        width != screen_width_ || height != screen_height_ || pixels_per_unit != pixels_per_unit_;
    screen_width_ = width;
    screen_height_ = height;
    pixels_per_unit_ = pixels_per_unit;
    if (changed) {
        input_.queue_cancel_all();
        for (auto& s : systems_) s->on_screen_resized(*this);
    }
}

void Engine::quit() {
    if (!quit_requested_) events_.add(JsonLine().field("type", "quit"));
    quit_requested_ = true;
}

static bool is_web_address(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t rest;
    if (lower.rfind("https://", 0) == 0)
        rest = 8;
    else if (lower.rfind("http://", 0) == 0)
        rest = 7;
    else
        return false;
    if (url.size() <= rest || url[rest] == '/') return false;  // no host
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f || c == '"' || c == '\\' || c == '<' || c == '>';
    });
}

void Engine::diagnose(const Object* object, std::string_view what) {
    std::string message = scene_blueprint_ ? scene_blueprint_->source : std::string("no scene");
    if (object) message += ": " + quote(object->name());
    message += ": ";
    message += what;
    diagnostics_.report(message);
}

bool Engine::open_url(const std::string& url, const Object* from) {
    if (!is_web_address(url)) {
        diagnose(from,
                 "refused to open " + quote(url) + ": only http and https addresses are opened");
        return false;
    }
    events_.add(JsonLine().field("type", "open_url").field("url", url));
    if (url_opener_) url_opener_(url);
    return true;
}

void Engine::add_system(std::unique_ptr<System> system) { systems_.push_back(std::move(system)); }

void Engine::reserve_objects(std::size_t count) {
    objects_.reserve(count);
    kept_removed_.reserve(count);
    object_ids_.reserve(count);
    removed_ids_.reserve(count);
    unstarted_.reserve(count);
    updaters_.reserve(count);
    updater_ids_.reserve(count);
    followers_.reserve(count);
    follower_ids_.reserve(count);
    gui_components_.reserve(count);
    delayed_.reserve(count);
    for (const auto& system : systems_) system->reserve_objects(count);
}

void Engine::remove_system(const System& system) {
    std::erase_if(systems_, [&](const std::unique_ptr<System>& s) { return s.get() == &system; });
}

namespace {

// The index of the first of `ids` (sorted) at `from` or after it that is not below `id`. The
// ids asked for come in order and lie near each other, so the search gallops forward from
// `from` rather than halving the whole list.
std::size_t seek(const std::vector<ObjectId>& ids, std::size_t from, ObjectId id) {
    const std::size_t n = ids.size();
    std::size_t lo = from, hi = from, step = 1;
    while (hi < n && ids[hi] < id) {
        lo = hi + 1;
        hi += step;
        step *= 2;
    }
    hi = std::min(hi, n);
    return static_cast<std::size_t>(std::lower_bound(ids.begin() + static_cast<std::ptrdiff_t>(lo),
                                                     ids.begin() + static_cast<std::ptrdiff_t>(hi),
                                                     id) -
                                    ids.begin());
}

// Empties the entries of `items` whose object id (in `ids` beside them, sorted) is in `gone`
// (sorted); returns how many it emptied. The order of the others stays as it is.
template <class T>
std::size_t empty_removed(std::vector<T>& items, const std::vector<ObjectId>& ids,
                          const std::vector<ObjectId>& gone) {
    std::size_t at = 0, emptied = 0;
    for (const ObjectId id : gone) {
        at = seek(ids, at, id);
        for (; at < ids.size() && ids[at] == id; ++at) {
            items[at] = T{};
            ++emptied;
        }
    }
    return emptied;
}

// Drops the empty entries of `items` and their ids beside them, keeping the order, once they
// are more than an eighth of the list: each removal costs a few moves, not a pass over
// everything created after it. Also while the room left in the list is less than twice the
// empty entries, so that they never make it grow where it would not have grown without them.
template <class T>
void drop_empty(std::vector<T>& items, std::vector<ObjectId>& ids, std::size_t& empty) {
    if (empty == 0) return;
    if (empty * 8 <= items.size() && items.size() + 2 * empty <= items.capacity()) return;
    std::size_t write = 0;
    for (std::size_t read = 0; read < items.size(); ++read) {
        if (!items[read]) continue;
        if (write != read) {
            items[write] = std::move(items[read]);
            ids[write] = ids[read];
        }
        ++write;
    }
    items.resize(write);
    ids.resize(write);
    empty = 0;
}

}  // namespace

void Engine::release_removed() {
    if (removed_ids_.empty()) return;
    std::sort(removed_ids_.begin(), removed_ids_.end());
    auto gone = [](const Component* c) { return c->object_->removed_; };
    unstarted_.erase(std::remove_if(unstarted_.begin(), unstarted_.end(), gone), unstarted_.end());
    gui_components_.erase(std::remove_if(gui_components_.begin(), gui_components_.end(), gone),
                          gui_components_.end());
    updater_holes_ += empty_removed(updaters_, updater_ids_, removed_ids_);
    if (!followers_.empty())
        follower_holes_ += empty_removed(followers_, follower_ids_, removed_ids_);
    // Objects come in id order, so the parent of a kept object may be freed before it is
    // reached (a child that is referred to removed on its own, then its parent, in one frame):
    // a kept object forgets a parent that is not kept before anything is freed.
    const auto find_removed = [this](std::size_t& at, ObjectId id) -> Object* {
        at = seek(object_ids_, at, id);
        if (at == object_ids_.size() || object_ids_[at] != id) return nullptr;
        return objects_[at].get();
    };
    std::size_t at = 0;
    if (kept_since_release_) {
        for (const ObjectId id : removed_ids_) {
            Object* o = find_removed(at, id);
            if (o && o->kept_ && o->parent_ && !o->parent_->kept_) o->parent_ = nullptr;
        }
        kept_since_release_ = false;
        at = 0;
    }
    for (const ObjectId id : removed_ids_) {
        if (!find_removed(at, id)) continue;
        auto& o = objects_[at];
        if (o->kept_) {
            kept_removed_.push_back(std::move(o));
        } else {
            o.reset();
        }
        ++object_holes_;
    }
    drop_empty(updaters_, updater_ids_, updater_holes_);
    drop_empty(followers_, follower_ids_, follower_holes_);
    drop_empty(objects_, object_ids_, object_holes_);
    removed_ids_.clear();
}

void Engine::run_updates(const std::vector<Component*>& updaters) {
    // The components a few places ahead, and the objects of those a little nearer, are
    // fetched meanwhile: they lie all over the heap. Components lie farther from each other
    // than their objects, and the object is read only after its component, so the components
    // are asked for first; a component's own fields and its first ones take one cache line.
    // What the transform watcher keeps for an object nearer still, once the object is in.
    // (Entries of objects released since the list was last tidied are empty.)
    constexpr std::size_t kComponentsAhead = 16, kObjectsAhead = 8, kWatchedAhead = 4;
    constexpr std::size_t kComponentHotBytes = 64;
    const std::size_t updating = updaters.size();
    unsigned char touched = 0;
    for (std::size_t i = 0; i < std::min(updating, updaters.size()); ++i) {
        // Natively each line is asked for ahead; in WebAssembly, which cannot ask, a byte of
        // it is read (an independent load, not one in the current updater's chain).
        const std::size_t end = std::min(updating, updaters.size());
        if (i + kComponentsAhead < end)
            if (const Component* ahead = updaters[i + kComponentsAhead]) {
                if constexpr (kCanFetchAhead)
                    fetch_ahead(ahead, kComponentHotBytes);
                else
                    touched ^= static_cast<unsigned char>(ahead->enabled_);
            }
        if (i + kObjectsAhead < end)
            if (const Component* ahead = updaters[i + kObjectsAhead]) {
                if constexpr (kCanFetchAhead)
                    fetch_ahead(ahead->object_, Object::kHotBytes);
                else
                    touched ^= static_cast<unsigned char>(ahead->object_->watch_key_);
            }
        if (i + kWatchedAhead < end && transform_watcher_)
            if (const Component* ahead = updaters[i + kWatchedAhead])
                if (const std::int32_t key = ahead->object_->watch_key_; key >= 0) {
                    if constexpr (kCanFetchAhead)
                        transform_watcher_->fetch_ahead(key);
                    else
                        touched ^= transform_watcher_->touch(key);
                }
        Component* const c = updaters[i];
        if (c && c->runs_) c->on_update();
    }
    if constexpr (!kCanFetchAhead) fetched_ahead = touched;
}

void Engine::step_frame() {
    ++frame_count_;
    delta_time_ = frame_seconds_;
    time_ += static_cast<double>(delta_time_);

    // 1. scene load requested in the previous frame
    if (pending_load_) {
        const int index = *pending_load_;
        pending_load_.reset();
        const auto file = scene_file(index);
        if (!file)
            throw SceneError((config_.assets_dir / "scenes").string() +
                             ": no scene file for build index " + std::to_string(index));
        auto blueprint = parse_scene_file(*file, load_context());
        events_.add(JsonLine().field("type", "load").field("index", index));
        open_scene_blueprint(std::move(blueprint), index);
    }

    // 2. input
    for (auto& s : systems_) s->feed_input(*this);
    input_.begin_frame();
    for (const std::string& name : input_.commands()) {
        if (auto it = config_.commands.find(name); it != config_.commands.end())
            it->second(*this);
        else
            log_.write("no command \"" + name + "\" in this game; the request is ignored");
    }
    for (auto& s : systems_) s->on_input(*this);

    // 3. start, then update; objects created during this step wait for the next frame
    {
        // Those of objects created during this pass wait for the next frame.
        const std::size_t pending = unstarted_.size();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pending; ++i) {
            Component* c = unstarted_[i];
            const Object* o = c->object_;
            if (!o->removed_ && !c->started_ && c->enabled_ && o->active_in_hierarchy()) {
                c->started_ = true;
                c->runs_ = true;
                c->on_start();
            }
            if (!c->started_ && !o->removed_) unstarted_[kept++] = c;
        }
        unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(kept),
                         unstarted_.begin() + static_cast<std::ptrdiff_t>(pending));
    }
    // Every other component, then those that follow what the others moved (cameras).
    run_updates(updaters_);
    run_updates(followers_);

    // 4. collision step and other systems
    for (auto& s : systems_) s->after_updates(*this);

    // 5. GUI pass
    gui_.begin_pass(input_);
    const std::size_t gui_count = gui_components_.size();
    for (std::size_t i = 0; i < gui_count; ++i) {
        Component* c = gui_components_[i];
        const Object* o = c->object_;
        if (!o->removed_ && c->enabled_ && o->active_in_hierarchy()) c->on_gui();
    }
    gui_.end_pass();

    // 6. end of frame
    if (!delayed_.empty()) {
        // Those not due stay where they are, in their order; the list is not copied.
        std::vector<DelayedRemoval> due;
        std::size_t kept = 0;
        for (const auto& d : delayed_)
            if (d.due <= time_)
                due.push_back(d);
            else
                delayed_[kept++] = d;
        delayed_.resize(kept);
        std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        for (const auto& d : due)
            if (Object* o = find_object(d.id)) remove_now(*o);
    }
    release_removed();
}

}  // namespace platform
