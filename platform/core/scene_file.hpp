#pragma once
// Scene and template files: parsed and checked completely before anything is built, so a
// broken file never leaves a half-built scene behind.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/load_error.hpp"
#include "platform/core/registry.hpp"

namespace platform {

// Bounds on what one file may ask the loader to build, so that no file (broken or hostile)
// can exhaust the stack or the memory: each is far above what a real level needs.
struct SceneLimits {
    static constexpr std::size_t max_file_bytes = 16u << 20;
    static constexpr int max_nesting = 64;  // JSON arrays and objects inside one another
    static constexpr std::size_t max_objects = 100000;  // objects, children and templates
    static constexpr std::size_t max_components = 200000;
};

struct ObjectBlueprint;

struct FieldBlueprint {
    const FieldDesc* desc = nullptr;
    FieldValue value;                         // plain values and templates
    const ObjectBlueprint* target = nullptr;  // object and component references
};

struct ComponentBlueprint {
    const ComponentType* type = nullptr;
    std::vector<FieldBlueprint> fields;
};

struct ObjectBlueprint {
    std::string id;  // key for references; the name when the file gives no id
    std::string name;
    // The object the way its file counts it, for messages: object 3 "soldado" child 0 "arma".
    std::string place;
    bool active = true;
    Vec3 position{0.0f};
    Quat rotation = identity_rotation();
    Vec3 scale{1.0f};
    std::vector<ComponentBlueprint> components;
    std::vector<ObjectBlueprint> children;
    // Where the file holds the object, for the line and column of a fault found while it is
    // built: the file's text (kept alive by the scene or template the object belongs to), its
    // place in the list that holds it, and whether that list is the file's "templates"
    // (otherwise "objects", or its parent's "children").
    const std::string* text = nullptr;
    std::uint32_t index = 0;
    bool template_root = false;
};

// The line and column ("<line>:<column>"), in the file it was read from, of what a fault found
// while `object` was built points at: the field `field` of its component number `component`
// (that component when the file does not give the field; the object itself when `component`
// is none). `trees` holds the blueprints being built, each root before its descendants (a
// build order); `object` is one of them. Empty when the file's text is not known. Made only
// for a message: the text is walked then, and never while a valid file is read.
inline constexpr std::size_t kNoComponent = static_cast<std::size_t>(-1);
std::string build_fault_position(const std::vector<const ObjectBlueprint*>& trees,
                                 const ObjectBlueprint& object, std::size_t component,
                                 std::string_view field);

// An object tree that scripts spawn; spawned roots are named "<name>(Clone)".
class Template {
  public:
    // `text`: the file's text, which the root's blueprints point into for their positions.
    Template(std::string source, ObjectBlueprint root,
             std::shared_ptr<const std::string> text = nullptr)
        : source_(std::move(source)), text_(std::move(text)), root_(std::move(root)) {}
    const std::string& name() const { return root_.name; }
    const std::string& source() const { return source_; }
    // The rotation the template itself carries.
    Quat rotation() const { return root_.rotation; }
    const ObjectBlueprint& root() const { return root_; }

  private:
    std::string source_;
    std::shared_ptr<const std::string> text_;
    ObjectBlueprint root_;
};

class TemplateLibrary {
  public:
    // Loads every *.json under `folder` (sorted by file name); missing folder: nothing.
    void load_folder(const std::filesystem::path& folder, const ComponentRegistry& registry,
                     const std::filesystem::path& assets_root);
    // The same for template files already read: (file name, text) pairs.
    void load_texts(const std::vector<std::pair<std::string, std::string>>& files,
                    const ComponentRegistry& registry, const std::filesystem::path& assets_root);
    // A template file already read and parsed (its text kept for the positions in messages).
    struct ParsedFile {
        std::string path;
        std::shared_ptr<const std::string> text;
        nlohmann::json root;
    };
    // A file's text parsed as the loader parses it (a parse error names `path`).
    static ParsedFile parse_file(std::string path, std::string text);
    void load_parsed(const std::vector<ParsedFile>& files, const ComponentRegistry& registry,
                     const std::filesystem::path& assets_root);
    const Template* find(std::string_view name) const;
    void add(std::unique_ptr<Template> t);
    // In name order.
    template <class F>
    void for_each(F&& f) const {
        for (const auto& [name, t] : templates_) f(*t);
    }

  private:
    std::map<std::string, std::unique_ptr<Template>, std::less<>> templates_;
};

struct SceneBlueprint {
    std::string source;
    std::shared_ptr<const std::string> text;  // the file's text (for positions in messages)
    std::string title;
    std::vector<ObjectBlueprint> objects;
    std::vector<std::unique_ptr<Template>> local_templates;
};

struct LoadContext {
    const ComponentRegistry& registry;
    const TemplateLibrary& shared_templates;
    std::filesystem::path assets_root;
};

std::unique_ptr<SceneBlueprint> parse_scene_text(std::string_view text, const std::string& source,
                                                 const LoadContext& context);
// The same for a file already parsed (parse_json_text) from `text`, when the caller had to
// look at it first.
std::unique_ptr<SceneBlueprint> parse_scene_json(const nlohmann::json& root,
                                                 std::shared_ptr<const std::string> text,
                                                 const std::string& source,
                                                 const LoadContext& context);
std::unique_ptr<SceneBlueprint> parse_scene_file(const std::filesystem::path& file,
                                                 const LoadContext& context);

// Reads a whole file; a missing, unreadable or too large file is a SceneError naming it.
std::string read_text_file(const std::filesystem::path& file);
// Parses JSON, turning a syntax error into "<source>:<line>:<column>: <what>". Text larger
// than SceneLimits::max_file_bytes or nested deeper than SceneLimits::max_nesting is refused.
nlohmann::json parse_json_text(std::string_view text, const std::string& source);

}  // namespace platform
