/*
 * Reads the table that ties animation clips to poses and checks it against what a game can play.
 * parse accepts a table only when it is complete and throws SceneError at the first problem, while
 * load lets a missing file pass as an empty table. That gap is settled in check_scene, which
 * throws as soon as an animation player or animator in the open scene or in a template needs
 * something the table lacks. After that check, pose_of can answer for the clips it covered.
 */
#include "render/poses.hpp"

#include <array>
#include <functional>
#include <utility>

#include "platform/anim/animation.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/load_error.hpp"
#include "platform/core/scene_file.hpp"

namespace render {
namespace {

using nlohmann::json;
using platform::SceneError;

// The one list of pose names, used both to read them and to print them in errors. A new Pose needs
// a row here and a larger array size, or no table can name it.
constexpr std::array<std::pair<Pose, const char*>, 4> kPoseNames{{
    {Pose::idle, "idle"},
    {Pose::run, "run"},
    {Pose::roll, "roll"},
    {Pose::death, "death"},
}};

// Joins the names for messages, as "idle, run, roll, death".
std::string pose_names() {
    std::string s;
    for (const auto& [pose, name] : kPoseNames) s += (s.empty() ? "" : ", ") + std::string(name);
    return s;
}

// Every clip an animation player's fields let it play: "initial" and "clips".
void clips_of_blueprint(const platform::ComponentBlueprint& c,
                        const std::function<void(const std::string&)>& each) {
    // Blueprint fields hold values of several types, so each is read only if it has the expected
    // one; a field of another type, an empty "initial" or a list entry that is not a string is
    // passed over.
    for (const auto& f : c.fields) {
        if (f.desc->name == "initial")
            if (const auto* clip = std::get_if<std::string>(&f.value); clip && !clip->empty())
                each(*clip);
        if (f.desc->name == "clips")
            if (const auto* list = std::get_if<json>(&f.value); list && list->is_array())
                for (const auto& clip : *list)
                    if (clip.is_string()) each(clip.get<std::string>());
    }
}

}  // namespace

std::optional<Pose> pose_from_name(std::string_view name) {
    // The match is exact, so "Run" is not a pose.
    for (const auto& [pose, text] : kPoseNames)
        if (name == text) return pose;
    return std::nullopt;
}

PoseTable PoseTable::parse(const json& table, const std::string& source) {
    const std::string file = platform::escaped(source, 300);
    // Since fail throws, the code after a check may rely on it, such as using an iterator just
    // compared with end().
    auto fail = [&](const std::string& what) { throw SceneError(file + ": " + what); };
    // This has to come first: the loop and the lookups below work on an object's keys.
    if (!table.is_object())
        fail("the pose table must be a JSON object with \"clips\", \"running\" and \"aiming\"");
    // Refusing unknown keys catches a misspelt one by its own name; "$schema" is let through and
    // ignored.
    for (const auto& [key, value] : table.items())
        if (key != "clips" && key != "running" && key != "aiming" && key != "$schema")
            fail("unknown key " + platform::quote(key) + " (expected clips, running, aiming)");
    PoseTable t;
    t.source_ = source;
    // Marks a table that came from real content; check_scene words its errors by it.
    t.present_ = true;
    const auto clips = table.find("clips");
    if (clips == table.end() || !clips->is_object())
        fail("\"clips\" must map clip names to poses (" + pose_names() + ")");
    for (const auto& [clip, pose] : clips->items()) {
        const std::string where = "\"clips\": " + platform::quote(clip);
        if (clip.empty()) fail("\"clips\": a clip name cannot be empty");
        // A value that is not a string becomes no pose here, so 3 and "walk" meet the same error
        // below.
        const auto known =
            pose.is_string() ? pose_from_name(pose.get<std::string>()) : std::nullopt;
        if (!known)
            fail(where + ": unknown pose " + platform::shown(pose) + " (poses: " + pose_names() +
                 ")");
        t.clips_.emplace(clip, *known);
    }
    // Both flags obey one rule, a string that is not empty, and each is written through the
    // pointer paired with its key.
    for (auto [key, into] : {std::pair{"running", &t.running_}, std::pair{"aiming", &t.aiming_}}) {
        const auto it = table.find(key);
        if (it == table.end() || !it->is_string() || it->get<std::string>().empty())
            fail(std::string("\"") + key + "\" must name the animator flag, got " +
                 (it == table.end() ? std::string("nothing") : platform::shown(*it)));
        *into = it->get<std::string>();
    }
    return t;
}

PoseTable PoseTable::load(const std::filesystem::path& file) {
    std::error_code ec;
    // With the error code passed in, a path that cannot be examined counts as absent instead of
    // throwing. The empty table keeps the path, so that check_scene can name the file later.
    if (!std::filesystem::exists(file, ec)) {
        PoseTable t;
        t.source_ = file.string();
        return t;
    }
    const std::string source = file.string();
    return parse(platform::parse_json_text(platform::read_text_file(file), source), source);
}

std::optional<Pose> PoseTable::pose_of(std::string_view clip) const {
    // The map's transparent comparison finds a string_view without building a string.
    const auto it = clips_.find(clip);
    if (it == clips_.end()) return std::nullopt;
    return it->second;
}

void PoseTable::check_scene(const platform::Engine& engine) const {
    const std::string file = platform::escaped(source_, 300);
    // Lets the message tell a table without the entry from a file that was not there.
    const std::string missing = present_ ? "" : " (the file is missing)";
    auto refuse = [&](const std::string& where, const std::string& what) {
        throw SceneError(file + missing + ": " + what + " (" + where + ")");
    };
    // A scene without a file is named by its title instead.
    const auto scene_file = engine.scene_file(engine.scene_index());
    const std::string scene =
        "scene " + platform::escaped(scene_file ? scene_file->string() : engine.scene_title(), 300);
    auto check_clip = [&](const std::string& where, const std::string& clip) {
        if (!pose_of(clip))
            refuse(where, "no pose for clip " + platform::quote(clip) +
                              ": add it to \"clips\" with one of " + pose_names());
    };
    auto check_animator = [&](const std::string& where) {
        // parse does not let an empty flag through, so this refuses the empty table that load
        // returns for a missing file.
        if (running_.empty() || aiming_.empty())
            refuse(where, "an animator needs the table's \"running\" and \"aiming\" flags");
    };
    // Objects are not filtered by whether they are active, so one that starts switched off is
    // checked too.
    for (const platform::Object* o : engine.objects()) {
        const std::string where = scene + ", object " + platform::quote(o->name()) + ", component ";
        if (const auto* player = o->get_component<platform::AnimationPlayer>()) {
            // The list and the initial clip are checked separately, as the initial one need not be
            // in the list; an empty initial means there is none to check.
            for (const auto& clip : player->clips) check_clip(where + "AnimationPlayer", clip);
            if (!player->initial.empty()) check_clip(where + "AnimationPlayer", player->initial);
        }
        if (o->get_component<platform::Animator>()) check_animator(where + "Animator");
    }
    // Kept in a std::function because the walk calls itself for the children, which a plain lambda
    // cannot do by name.
    std::function<void(const platform::Template&, const platform::ObjectBlueprint&)> walk =
        [&](const platform::Template& t, const platform::ObjectBlueprint& b) {
            const std::string where = "template " + platform::quote(t.name()) + " in " +
                                      platform::escaped(t.source(), 300) + ", object " +
                                      platform::quote(b.name) + ", component ";
            for (const auto& c : b.components) {
                // A template holds descriptions, not live components, so the types are told apart
                // by name and the clips read from the fields.
                if (c.type->name == "AnimationPlayer")
                    clips_of_blueprint(c, [&](const std::string& clip) {
                        check_clip(where + "AnimationPlayer", clip);
                    });
                if (c.type->name == "Animator") check_animator(where + "Animator");
            }
            for (const auto& child : b.children) walk(t, child);
        };
    // Templates are checked now, so a missing clip shows up before anything is spawned from them.
    engine.for_each_template([&](const platform::Template& t) { walk(t, t.root()); });
}

}  // namespace render
