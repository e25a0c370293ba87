#pragma once
// The engine: owns the scene's objects, the clock, input, the GUI, the log and the systems
// (collision, touch controls...). One logic frame runs in this order:
//   1. a scene load requested in the previous frame takes effect
//   2. input: queued backend events become this frame's input; systems route them
//   3. pending components start; every enabled component updates, in object order, those
//      of the follow phase (cameras) after all the others
//   4. systems run their after-update step (the collision step)
//   5. GUI pass
//   6. end of frame: delayed removals that are due; removed objects are released
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/events.hpp"
#include "platform/core/gui.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/object.hpp"
#include "platform/core/registry.hpp"
#include "platform/core/scene_file.hpp"

namespace platform {

class Engine;

// A service that takes part in the frame beside the components.
class System {
  public:
    virtual ~System() = default;
    // Frame step 2, before the frame's input is taken: a backend queues its events here.
    virtual void feed_input(Engine&) {}
    // Frame step 2, after the frame's input is in place.
    virtual void on_input(Engine&) {}
    // Frame step 4, after every component has updated.
    virtual void after_updates(Engine&) {}
    // An object was removed; it must not be touched from now on.
    virtual void on_object_removed(Object&) {}
    // The screen changed size.
    virtual void on_screen_resized(Engine&) {}
    // Room made now in the lists it keeps per object, for this many (Engine::reserve_objects).
    virtual void reserve_objects(std::size_t) {}
};

// The on-screen controls of a level that a keyboard or gamepad drives, by the names the game's
// scenes give them; empty when the game names none.
struct LevelControlNames {
    std::string move;  // a thumbstick
    std::string jump;  // a button
    std::string fire;  // a button
};

struct EngineConfig {
    std::filesystem::path assets_dir = "assets";
    float frame_seconds = 1.0f / 60.0f;
    int screen_width = 1280;
    int screen_height = 720;
    float pixels_per_unit = 1.0f;  // screen density: pixels per density-independent unit
    const ClassFieldRegistry* class_fields = nullptr;
    // What the player's commands do (Input::queue_command), by name: run in the input step of
    // the frame whose input carries them, so a recording replays them in the same frame.
    std::map<std::string, std::function<void(Engine&)>, std::less<>> commands;
    LevelControlNames level_controls;
};

class Engine {
  public:
    Engine(const ComponentRegistry& registry, EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scenes -----------------------------------------------------------------------
    // Scene files are assets/scenes/<index>-<name>.json.
    std::optional<std::filesystem::path> scene_file(int build_index) const;
    // Loads at once (start-up, tests). Throws SceneError; the running scene is kept then.
    void open_scene(int build_index);
    void open_scene_file(const std::filesystem::path& file);
    void open_scene_blueprint(std::unique_ptr<SceneBlueprint> blueprint, int build_index);
    // A load requested during a frame takes effect at the start of the next frame.
    void load_scene(int build_index);
    int scene_index() const { return scene_index_; }
    // Grows by one with every scene opened; lets input sources notice a scene change.
    std::uint64_t scene_generation() const { return scene_generation_; }
    const std::string& scene_title() const;
    const TemplateLibrary& templates() const { return templates_; }
    const Template* find_template(std::string_view name) const;
    // A removal after a delay that is not due yet: `id` goes at the end of the first frame
    // whose clock reaches `due` (the engine's time, seconds); by `order` among those due at once.
    struct DelayedRemoval {
        double due;
        std::uint64_t order;
        ObjectId id;
    };
    // In the order they were asked for.
    const std::vector<DelayedRemoval>& delayed_removals() const { return delayed_; }
    // Calls `f` with every template the open scene can spawn: its own, then the shared ones.
    template <class F>
    void for_each_template(F&& f) const {
        if (scene_blueprint_)
            for (const auto& t : scene_blueprint_->local_templates) f(*t);
        templates_.for_each(f);
    }
    LoadContext load_context() const;
    // Builds the template on objects of its own, sets and checks every field of every
    // component (Component::check) and throws it all away: a SceneError naming the template's
    // file, object, component and field when something is wrong. Scene loads do this for
    // every template they can spawn.
    void check_template(const Template& t);

    // --- the frame --------------------------------------------------------------------
    void step_frame();
    std::uint64_t frame_count() const { return frame_count_; }
    // The current frame's elapsed time in seconds.
    float delta_time() const { return delta_time_; }
    // Length of the frames from the next one on (0 pauses the clock).
    void set_frame_seconds(float seconds) { frame_seconds_ = seconds; }
    float frame_seconds() const { return frame_seconds_; }
    double time() const { return time_; }

    // --- objects ----------------------------------------------------------------------
    // A new object "<template>(Clone)", created and enabled at once, first updated next frame.
    Object& spawn(const Template& t, Vec3 position, Quat rotation);
    Object& spawn(const Template& t, Vec3 position) { return spawn(t, position, t.rotation()); }
    // The most objects a scene may hold when one more is spawned (0, the default: no bound); a
    // spawn past it throws SceneError. For playing untrusted scenes in bounded time.
    void set_max_objects(std::size_t count) { max_objects_ = count; }
    // Room made now, in every list the engine and its systems keep per object, for this many
    // objects, so that a scene that never holds more grows none of them in play. A program
    // that plays many scenes in one engine within a bound (the fuzz target) asks for it; the
    // game does not, and its lists grow with what it holds.
    void reserve_objects(std::size_t count);
    // Gone from every query at once; memory released at the end of the frame.
    void remove(Object& object);
    void remove_after(Object& object, float seconds);
    // Live objects (not removed) in creation order.
    std::vector<Object*> objects() const;
    // How many objects objects() would list, without making the list.
    std::size_t object_count() const;
    // Forgets the object names the engine has kept (it keeps each one it has seen, for its
    // lifetime), when no object is left to carry one: after a scene is closed, in a program
    // that opens scene after scene of new names (the fuzz target). Whether it forgot them.
    bool forget_names();
    Object* find_object(ObjectId id) const;
    Object* find_object(std::string_view name) const;
    // Whether the update pass would call each component of its lists now, by what it keeps
    // for it, as its component and object flags and its parents say (for the engine's tests).
    bool updaters_agree() const;
    template <class T>
    std::vector<T*> find_components() const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (o && !o->removed_)
                for (const auto& c : o->components())
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }

    // --- services ---------------------------------------------------------------------
    Input& input() { return input_; }
    Gui& gui() { return gui_; }
    const Gui& gui() const { return gui_; }
    // The game log: the soldier's line, nothing else.
    Log& log() { return log_; }
    Diagnostics& diagnostics() { return diagnostics_; }
    // A fault of the running scene's data, told once: "<scene file>: "<object>": <what>".
    void diagnose(const Object* object, std::string_view what);
    EventLog& events() { return events_; }
    const EventLog& events() const { return events_; }
    const ComponentRegistry& registry() const { return registry_; }
    const ClassFieldRegistry* class_fields() const { return config_.class_fields; }
    const EngineConfig& config() const { return config_; }

    int screen_width() const { return screen_width_; }
    int screen_height() const { return screen_height_; }
    float pixels_per_unit() const { return pixels_per_unit_; }
    void set_screen(int width, int height, float pixels_per_unit);

    void quit();
    bool quit_requested() const { return quit_requested_; }
    // http and https only, and never through a shell; anything else is refused and diagnosed
    // (naming `from`, the object that asked). Returns whether the address was handed on.
    bool open_url(const std::string& url, const Object* from = nullptr);
    void set_url_opener(std::function<void(const std::string&)> opener) {
        url_opener_ = std::move(opener);
    }

    void add_system(std::unique_ptr<System> system);
    // The one system told of every change of a watched object's transform (Object::watch_key).
    TransformWatcher* transform_watcher() const { return transform_watcher_; }
    void set_transform_watcher(TransformWatcher* watcher) { transform_watcher_ = watcher; }
    // Takes a system out again (one whose owner goes while the engine stays).
    void remove_system(const System& system);
    template <class T>
    T* system() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

  private:
    friend class Object;
    // One copy of each object name for the engine's lifetime, by number: the clones of a
    // template share theirs. Names come from the scene files and templates, so there are only
    // so many.
    std::uint32_t shared_name(std::string name);
    const std::string& name_of(std::uint32_t number) const { return *name_list_[number]; }
    void clear_scene();
    Object& new_object(std::string name);
    Object& new_object(std::uint32_t name);  // a shared_name() number
    static constexpr const char* kCloneSuffix = "(Clone)";
    // The number of the name "<root's name><suffix>".
    std::uint32_t clone_name(const ObjectBlueprint& root, const std::string& suffix);
    using BuiltObjects = std::map<const ObjectBlueprint*, Object*>;
    using BuildOrder = std::vector<std::pair<const ObjectBlueprint*, Object*>>;
    std::vector<Object*> instantiate(const std::vector<const ObjectBlueprint*>& roots,
                                     Object* parent, const std::string& root_suffix,
                                     std::optional<std::pair<Vec3, Quat>> root_placement,
                                     const std::string& file);
    void set_fields_and_check(const BuildOrder& order, const BuiltObjects& built,
                              const std::string& file);
    void check_trees(const std::vector<const ObjectBlueprint*>& roots, const std::string& file);
    // The blueprint's components made for `o`, in its order, their fields not yet set.
    static std::vector<std::unique_ptr<Component>> new_components(const ObjectBlueprint& blueprint,
                                                                  Object& o);
    void set_active(Object& object, bool active);
    // Works runs_ out afresh for the components of `object` and of all its descendants.
    static void refresh_runs(Object& object);
    // What runs_ stands for, worked out from the flags of the component and its objects.
    static bool runs_now(const Component& c);
    void enable_tree(Object& object);
    void disable_tree(Object& object);
    void remove_now(Object& object);
    // Marks the tree removed and tells the systems, parents before children; whether an
    // object of it is referred to by another's field.
    bool mark_removed(Object& object);
    void release_removed();
    void run_updates(const std::vector<Component*>& updaters);

    const ComponentRegistry& registry_;
    EngineConfig config_;
    TemplateLibrary templates_;
    EventLog events_;
    Log log_;
    Diagnostics diagnostics_;
    Input input_;
    Gui gui_;
    // Before systems_, so that it outlives them: a system may clear it as it goes.
    TransformWatcher* transform_watcher_ = nullptr;
    std::vector<std::unique_ptr<System>> systems_;

    std::unordered_map<std::string, std::uint32_t> names_;                   // shared_name()
    std::vector<const std::string*> name_list_;                              // by number
    std::unordered_map<const ObjectBlueprint*, std::uint32_t> clone_names_;  // clone_name()
    std::vector<std::unique_ptr<Object>> objects_;                           // creation order
    // Removed trees that held an object other objects' fields refer to: kept, inert, until the
    // scene is left, so that a script still holding such a reference never reaches freed memory.
    std::vector<std::unique_ptr<Object>> kept_removed_;
    // The ids of the objects in objects_ and of the objects of updaters_, beside them: lookups
    // and the end-of-frame release read these, not the objects all over the heap.
    std::vector<ObjectId> object_ids_;
    std::vector<ObjectId> updater_ids_;
    std::vector<ObjectId> removed_ids_;  // removed since the latest release
    bool kept_since_release_ = false;    // a removed tree was kept since the latest release
    // Released objects leave empty entries in objects_, updaters_ and followers_ (their ids
    // stay beside them), dropped all at once when they have grown to a part of the list, or
    // before they would make a list grow.
    std::size_t object_holes_ = 0;
    std::size_t updater_holes_ = 0;
    std::size_t follower_holes_ = 0;
    // Components not started yet, those that update and those that draw in the GUI pass, in
    // creation order (which is object order), so that those passes visit only them.
    std::vector<Component*> unstarted_;
    std::vector<Component*> updaters_;
    // Those of the follow phase, updated after updaters_, and their objects' ids.
    std::vector<Component*> followers_;
    std::vector<ObjectId> follower_ids_;
    std::vector<Component*> gui_components_;
    std::unique_ptr<SceneBlueprint> scene_blueprint_;  // the scene's own templates live here
    bool shared_templates_checked_ = false;
    std::optional<int> pending_load_;
    int scene_index_ = -1;
    std::uint64_t scene_generation_ = 0;
    ObjectId next_id_ = 1;

    std::uint64_t frame_count_ = 0;
    float frame_seconds_;
    std::size_t max_objects_ = 0;
    float delta_time_ = 0.0f;
    double time_ = 0.0;
    std::vector<DelayedRemoval> delayed_;
    std::uint64_t delayed_order_ = 0;

    int screen_width_;
    int screen_height_;
    float pixels_per_unit_;
    bool quit_requested_ = false;
    std::function<void(const std::string&)> url_opener_;
};

}  // namespace platform
