#include "platform/core/scene_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>

#include "platform/core/json_text.hpp"

namespace platform {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string too_large(std::uintmax_t bytes) {
    return "the file is too large (" + std::to_string(bytes) + " bytes; at most " +
           std::to_string(SceneLimits::max_file_bytes) + ")";
}

// A number that a 32-bit float holds without turning into infinity.
bool is_float(const json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// The steps from `from` down to `target` (each "children", index), if `target` is under it.
bool steps_to(const ObjectBlueprint& from, const ObjectBlueprint* target,
              std::vector<json_text::Step>& path) {
    if (&from == target) return true;
    for (std::size_t i = 0; i < from.children.size(); ++i) {
        path.emplace_back(std::string("children"));
        path.emplace_back(i);
        if (steps_to(from.children[i], target, path)) return true;
        path.resize(path.size() - 2);
    }
    return false;
}

}  // namespace

std::string read_text_file(const fs::path& file) {
    const std::string name = file_shown(file.string());
    std::error_code ec;
    if (fs::is_directory(file, ec)) throw SceneError(name + ": is a folder, not a file");
    if (!fs::exists(file, ec)) throw SceneError(name + ": no such file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SceneError(name + ": cannot open the file");
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (!ec && bytes > SceneLimits::max_file_bytes)
        throw SceneError(name + ": " + too_large(bytes));
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) throw SceneError(name + ": cannot read the file");
    return ss.str();
}

namespace {

// The parser's fault, kept instead of thrown: most refused files a fuzzer (or a player's typo)
// gives are not JSON, and a throw and its unwinding cost more than the parse.
template <class Reader>
class FaultKept : public Reader {
  public:
    using Reader::Reader;
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& e) {
        what = e.what();
        if constexpr (std::is_base_of_v<json::parse_error, Exception>) {
            syntax = true;
            byte = e.byte;
        }
        failed = true;
        return false;
    }
    bool failed = false;
    bool syntax = false;  // a parse error (with its offset), not a number out of range
    std::size_t byte = 0;
    std::string what;
};
// The reader's tree builder (the tree is the one json::parse builds) and the same parser
// building nothing: its events are the same, so it finds the same fault at the same place,
// without the allocations of a tree that a refused file would throw away.
using TreeOrFault = FaultKept<nlohmann::detail::json_sax_dom_parser<json>>;
using FaultOnly = FaultKept<nlohmann::detail::json_sax_acceptor<json>>;

// The refusal of a text whose parse failed with `fault`.
template <class Reader>
[[noreturn]] void refuse_parse(std::string_view text, const std::string& file, Reader& fault) {
    const std::string source = file_shown(file);
    std::string what = std::move(fault.what);
    if (fault.syntax) {
        // Turn the byte offset into a line and column (both from 1).
        const std::size_t offset =
            std::min<std::size_t>(fault.byte == 0 ? 0 : fault.byte - 1, text.size());
        // nlohmann prefixes "[json.exception.parse_error.101] parse error at line 1, column 2: ".
        if (auto p = what.find(": "); p != std::string::npos && what.find("parse error") < p)
            what = what.substr(p + 2);
        throw SceneError(source + ":" + json_text::line_and_column(text, offset) +
                         ": invalid JSON: " + what);
    }
    // A number too large for a double ("1e999") comes without an offset: find it.
    if (const auto at = json_text::huge_number(text))
        throw SceneError(source + ":" + json_text::line_and_column(text, *at) +
                         ": invalid JSON: a number too large for a double");
    if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
    throw SceneError(source + ": invalid JSON: " + what);
}

}  // namespace

json parse_json_text(std::string_view text, const std::string& file) {
    if (text.size() > SceneLimits::max_file_bytes)
        throw SceneError(file_shown(file) + ": " + too_large(text.size()));
    if (const auto at = json_text::too_deep(text, SceneLimits::max_nesting))
        throw SceneError(file_shown(file) + ":" + json_text::line_and_column(text, *at) +
                         ": nested deeper than " + std::to_string(SceneLimits::max_nesting) +
                         " levels");
    // Checked first without a tree; only a text that is JSON is built into one.
    FaultOnly check;
    json::sax_parse(text.data(), text.data() + text.size(), &check);
    if (check.failed) refuse_parse(text, file, check);
    json tree;
    TreeOrFault reader(tree, false);
    json::sax_parse(text.data(), text.data() + text.size(), &reader);
    if (reader.failed) refuse_parse(text, file, reader);
    return tree;
}

namespace {

struct PendingRef {
    FieldBlueprint* field;
    std::string key;
    std::string where;
    const std::vector<ObjectBlueprint>* scope;
    const json* value;  // in the parsed file, for the position of a fault
};

class FileParser {
  public:
    // `root` (the file as parsed) must outlive the parser; the blueprints it makes point into
    // `text` (the file as read), which the scene or templates keep.
    FileParser(std::string source, std::shared_ptr<const std::string> text, const json& root,
               const LoadContext& context,
               const std::vector<std::unique_ptr<Template>>* local_templates)
        : source_(std::move(source)),
          shared_text_(std::move(text)),
          text_(*shared_text_),
          root_(root),
          context_(context),
          local_templates_(local_templates) {}

    // A fault at `where`; `at` (a value of the parsed file) gives its line and column, or
    // its key's with `key`.
    [[noreturn]] void fail(const std::string& where, const std::string& what,
                           const json* at = nullptr, bool key = false) const {
        fail_at(where, what, position(at, key));
    }
    // The same with the line and column found already (empty when not known).
    [[noreturn]] void fail_at(const std::string& where, const std::string& what,
                              std::string position) const {
        throw SceneError(fault_message(source_, where, {}, {}, position, what));
    }

    const std::shared_ptr<const std::string>& text() const { return shared_text_; }

    // `index`: the object's place in the list that holds it.
    ObjectBlueprint parse_object(const json& j, const std::string& where,
                                 const std::vector<ObjectBlueprint>* scope, std::size_t index) {
        if (!j.is_object()) fail(where, "an object must be a JSON object", &j);
        if (++objects_ > SceneLimits::max_objects)
            fail(where,
                 "more than " + std::to_string(SceneLimits::max_objects) + " objects in one file",
                 &j);
        ObjectBlueprint blueprint;
        blueprint.text = shared_text_.get();
        blueprint.index = static_cast<std::uint32_t>(index);
        // The name first, so that every later fault of the object names it.
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string() || it->get<std::string>().empty())
                fail(where, "\"name\" must be a non-empty text, got " + shown(*it), &*it);
            blueprint.name = it->get<std::string>();
        }
        if (blueprint.name.empty()) fail(where, "the object has no \"name\"", &j);
        blueprint.place = where + " " + quote(blueprint.name);
        const std::string& here = blueprint.place;
        for (const auto& [key, value] : j.items()) {
            if (key == "id") {
                if (!value.is_string() || value.get<std::string>().empty())
                    fail(here, "\"id\" must be a non-empty text, got " + shown(value), &value);
                blueprint.id = value.get<std::string>();
            } else if (key == "active") {
                if (!value.is_boolean())
                    fail(here, "\"active\" must be true or false, got " + shown(value), &value);
                blueprint.active = value.get<bool>();
            } else if (key == "position") {
                blueprint.position = vector_value(value, [&] { return here + ", \"position\""; });
            } else if (key == "rotation") {
                blueprint.rotation = rotation_from_euler_degrees(
                    vector_value(value, [&] { return here + ", \"rotation\""; }));
            } else if (key == "scale") {
                blueprint.scale = vector_value(value, [&] { return here + ", \"scale\""; });
            } else if (key != "components" && key != "children" && key != "name") {
                fail(here,
                     "unknown key " + quote(key) +
                         " (expected id, name, active, position, rotation, scale, "
                         "components, children)",
                     &value, true);
            }
        }
        if (blueprint.id.empty()) blueprint.id = blueprint.name;
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) fail(here, "\"components\" must be a list", &*it);
            // Room made at once for a usual object's few (a list of thousands grows as before).
            blueprint.components.reserve(std::min<std::size_t>(it->size(), 16));
            for (std::size_t i = 0; i < it->size(); ++i)
                blueprint.components.push_back(parse_component((*it)[i], here, scope));
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) fail(here, "\"children\" must be a list", &*it);
            for (std::size_t i = 0; i < it->size(); ++i)
                blueprint.children.push_back(
                    parse_object((*it)[i], here + " child " + std::to_string(i), scope, i));
        }
        return blueprint;
    }

    ComponentBlueprint parse_component(const json& j, const std::string& where,
                                       const std::vector<ObjectBlueprint>* scope) {
        if (!j.is_object()) fail(where, "a component must be a JSON object with a \"type\"", &j);
        if (++components_ > SceneLimits::max_components)
            fail(where,
                 "more than " + std::to_string(SceneLimits::max_components) +
                     " components in one file",
                 &j);
        auto type_it = j.find("type");
        if (type_it == j.end() || !type_it->is_string())
            fail(where, "a component has no \"type\"", type_it == j.end() ? &j : &*type_it);
        const auto& type_name = type_it->get_ref<const std::string&>();
        const ComponentType* type = context_.registry.find(type_name);
        if (!type) fail(where, "unknown component type " + quote(type_name), &*type_it);
        ComponentBlueprint blueprint;
        blueprint.type = type;
        // Its place is made only when a message or a reference needs it.
        auto here = [&] { return where + ", component " + type->name; };
        blueprint.fields.reserve(j.size());
        for (const auto& [key, value] : j.items()) {
            if (key == "type") continue;
            const FieldDesc* desc = type->find_field(key);
            if (!desc) fail(here(), "unknown field " + quote(key), &value, true);
            if (desc->runtime)
                fail(here(),
                     "field " + quote(key) +
                         " is kept by the component as it runs; a scene cannot set it",
                     &value, true);
            blueprint.fields.push_back(FieldBlueprint{desc, {}, nullptr});
        }
        // Fields keep the order of the type's list, so assignment order never depends on the file
        // (a JSON object's keys are unique: no two fields compare equal).
        std::sort(
            blueprint.fields.begin(), blueprint.fields.end(),
            [&](const FieldBlueprint& a, const FieldBlueprint& b) { return a.desc < b.desc; });
        for (auto& f : blueprint.fields) parse_field(f, j.at(f.desc->name), here, scope);
        for (const auto& f : type->fields)
            if (f.need == Need::required &&
                std::none_of(blueprint.fields.begin(), blueprint.fields.end(),
                             [&](const FieldBlueprint& b) { return b.desc == &f; }))
                fail(here() + ", field " + quote(f.name), "required field is missing", &j);
        return blueprint;
    }

    // `component()` is where the component stands; the field's own place is made only when a
    // message or a reference needs it (most fields never do).
    template <class Place>
    void parse_field(FieldBlueprint& f, const json& v, const Place& component,
                     const std::vector<ObjectBlueprint>* scope) {
        const FieldDesc& d = *f.desc;
        auto where = [&] { return component() + ", field " + quote(d.name); };
        auto expect = [&](bool ok) {
            if (!ok)
                fail(where(), std::string("expected ") + to_string(d.kind) + ", got " + shown(v),
                     &v);
        };
        switch (d.kind) {
            case FieldKind::number:
                expect(is_float(v));
                f.value = v.get<float>();
                break;
            case FieldKind::integer: {
                expect(v.is_number_integer());
                const auto i = v.get<std::int64_t>();
                if (i < INT32_MIN || i > INT32_MAX)
                    fail(where(), "integer out of range: " + shown(v), &v);
                f.value = static_cast<std::int32_t>(i);
                break;
            }
            case FieldKind::boolean:
                expect(v.is_boolean());
                f.value = v.get<bool>();
                break;
            case FieldKind::text:
                expect(v.is_string());
                f.value = v.get<std::string>();
                break;
            case FieldKind::vector3:
                f.value = vector_value(v, where);
                break;
            case FieldKind::asset_path:
                expect(v.is_string());
                f.value = checked_asset_path(v, where);
                break;
            case FieldKind::template_ref: {
                expect(v.is_string());
                pending_templates_.push_back(
                    PendingTemplate{&f, v.get<std::string>(), where(), &v});
                break;
            }
            case FieldKind::object_ref:
            case FieldKind::component_ref:
                expect(v.is_string());
                pending_.push_back(PendingRef{&f, v.get<std::string>(), where(), scope, &v});
                break;
            case FieldKind::choice: {
                expect(v.is_string());
                const auto& names = d.choices;
                if (std::find(names.begin(), names.end(), v.get<std::string>()) == names.end()) {
                    std::string list;
                    for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
                    fail(where(), "expected one of " + list + ", got " + shown(v), &v);
                }
                f.value = v.get<std::string>();
                break;
            }
            case FieldKind::custom: {
                const std::string problem = d.validate ? d.validate(v) : std::string();
                if (!problem.empty()) fail(where(), problem, &v);
                f.value = v;
                break;
            }
        }
    }

    // `at()`: where the vector stands, made only for a message.
    template <class Place>
    Vec3 vector_value(const json& v, const Place& at) {
        if (!v.is_array() || v.size() != 3)
            fail(at(), "expected a vector [x, y, z], got " + shown(v), &v);
        Vec3 out;
        for (int i = 0; i < 3; ++i) {
            if (!is_float(v[i]))
                fail(at(), "expected a vector of three numbers, got " + shown(v), &v[i]);
            out[i] = v[i].get<float>();
        }
        return out;
    }

    template <class Place>
    std::string checked_asset_path(const json& v, const Place& where) {
        const std::string text = v.get<std::string>();
        const fs::path p(text);
        if (text.empty() || p.is_absolute())
            fail(where(), "asset path " + quote(text) + " must be relative to the assets folder",
                 &v);
        for (const auto& part : p)
            if (part == "..")
                fail(where(), "asset path " + quote(text) + " leaves the assets folder", &v);
        const fs::path full = context_.assets_root / p;
        std::error_code ec;
        if (!fs::is_regular_file(full, ec))
            fail(where(),
                 "asset " + quote(text) + " not found in " +
                     file_shown(context_.assets_root.string()),
                 &v);
        // A link inside assets/ may still point outside it.
        if (!canonical_assets_root_)
            canonical_assets_root_ = fs::weakly_canonical(context_.assets_root, ec);
        const fs::path resolved = fs::weakly_canonical(full, ec);
        const auto rel = resolved.lexically_relative(*canonical_assets_root_);
        if (rel.empty() || *rel.begin() == "..")
            fail(where(), "asset path " + quote(text) + " leaves the assets folder", &v);
        return text;
    }

    const Template* find_template(const std::string& name) const {
        if (local_templates_)
            for (const auto& t : *local_templates_)
                if (t->name() == name) return t.get();
        return context_.shared_templates.find(name);
    }

    // Resolves references once the blueprint trees no longer move.
    void resolve(const std::vector<ObjectBlueprint>& roots) {
        // Most templates refer to nothing: no index of their ids is made for them.
        if (std::none_of(pending_.begin(), pending_.end(),
                         [&](const PendingRef& r) { return r.scope == &roots; }))
            return;
        std::map<std::string, std::vector<const ObjectBlueprint*>> by_id;
        std::function<void(const ObjectBlueprint&)> index = [&](const ObjectBlueprint& o) {
            by_id[o.id].push_back(&o);
            for (const auto& c : o.children) index(c);
        };
        for (const auto& r : roots) index(r);
        for (auto& ref : pending_) {
            if (ref.scope != &roots) continue;
            auto it = by_id.find(ref.key);
            if (it == by_id.end())
                fail(ref.where, "unknown object id " + quote(ref.key), ref.value);
            if (it->second.size() > 1)
                fail(ref.where,
                     "object id " + quote(ref.key) +
                         " is ambiguous: " + std::to_string(it->second.size()) +
                         " objects are named so; give the target an \"id\"",
                     ref.value);
            const ObjectBlueprint* target = it->second.front();
            if (ref.field->desc->kind == FieldKind::component_ref) {
                const auto& wanted = *ref.field->desc->component_type;
                const bool has = std::any_of(
                    target->components.begin(), target->components.end(),
                    [&](const ComponentBlueprint& c) { return *c.type->cpp_type == wanted; });
                if (!has) {
                    const ComponentType* t = context_.registry.find(wanted);
                    fail(ref.where,
                         "object " + quote(ref.key) + " has no " +
                             (t ? t->name : std::string("matching")) + " component",
                         ref.value);
                }
            }
            ref.field->target = target;
        }
        // Resolved once: the scope of a template is freed after it, and a later template's
        // scope may be allocated at the same address.
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                      [&](const PendingRef& r) { return r.scope == &roots; }),
                       pending_.end());
    }

    // Explicit ids must be unique; names may repeat (many pits are all "suelo"). An object
    // whose id is its name counts as named only. The fault is the second use of an id that
    // some use of it gives explicitly, in the order of the file; it points at that object's
    // "id" (its "name" when the id is the name). `roots`: a scene's objects or one template.
    void check_unique_explicit_ids(const std::vector<ObjectBlueprint>& roots) {
        // Every object in the order of the file, then grouped by id (one list, sorted: a
        // file of many objects makes no node per object).
        struct Use {
            std::string_view id;
            std::size_t order;
            bool explicit_id;
            const ObjectBlueprint* object;
            const ObjectBlueprint* root;
        };
        std::vector<Use> uses;
        const ObjectBlueprint* root = nullptr;
        std::function<void(const ObjectBlueprint&)> walk = [&](const ObjectBlueprint& o) {
            uses.push_back(Use{o.id, uses.size(), o.id != o.name, &o, root});
            for (const auto& c : o.children) walk(c);
        };
        for (const auto& r : roots) {
            root = &r;
            walk(r);
        }
        if (uses.size() < 2) return;
        std::sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) {
            return a.id != b.id ? a.id < b.id : a.order < b.order;
        });
        // In each group, the first use after one that is explicit, or itself explicit; the
        // fault is the earliest of these in the file.
        const Use* fault = nullptr;
        for (std::size_t i = 0, end = 0; i < uses.size(); i = end) {
            bool explicit_so_far = false;
            for (end = i; end < uses.size() && uses[end].id == uses[i].id; ++end) {
                const Use& u = uses[end];
                if (end > i && (u.explicit_id || explicit_so_far) &&
                    (!fault || u.order < fault->order))
                    fault = &u;
                explicit_so_far = explicit_so_far || u.explicit_id;
            }
        }
        if (fault)
            fail_at(
                fault->object->place, "object id " + quote(fault->id) + " is used more than once",
                object_position(*fault->root, *fault->object, fault->explicit_id ? "id" : "name"));
    }

  private:
    // "<line>:<column>" of the value of `key` in `object`, a blueprint of the tree `root`.
    std::string object_position(const ObjectBlueprint& root, const ObjectBlueprint& object,
                                const char* key) const {
        std::vector<json_text::Step> path{std::string(root.template_root ? "templates" : "objects"),
                                          std::size_t{root.index}};
        if (!steps_to(root, &object, path)) return {};
        path.emplace_back(std::string(key));
        const auto offset = json_text::offset_of(text_, path);
        return offset ? json_text::line_and_column(text_, *offset) : std::string();
    }

    std::string position(const json* at, bool key) const {
        if (!at) return {};
        const auto path = json_text::path_to(root_, *at);
        if (!path) return {};
        const auto offset = json_text::offset_of(text_, *path, key);
        return offset ? json_text::line_and_column(text_, *offset) : std::string();
    }

    std::string source_;
    std::shared_ptr<const std::string> shared_text_;
    std::string_view text_;
    const json& root_;
    const LoadContext& context_;
    const std::vector<std::unique_ptr<Template>>* local_templates_;
    std::vector<PendingRef> pending_;
    struct PendingTemplate {
        FieldBlueprint* field;
        std::string name;
        std::string where;
        const json* value;
    };
    std::vector<PendingTemplate> pending_templates_;
    std::size_t objects_ = 0;
    std::size_t components_ = 0;
    // The assets folder as the system resolves it, found once per file.
    std::optional<fs::path> canonical_assets_root_;

  public:
    // Template names are resolved last, so templates may name templates defined after them.
    void resolve_templates(const std::function<const Template*(const std::string&)>& find) {
        for (const auto& p : pending_templates_) {
            const Template* t = find(p.name);
            if (!t) fail(p.where, "unknown template " + quote(p.name), p.value);
            p.field->value = t;
        }
        pending_templates_.clear();
    }
};

std::unique_ptr<Template> parse_template(FileParser& parser, const json& j,
                                         const std::string& source, std::size_t index) {
    const std::string where = "template " + std::to_string(index);
    auto holder = std::make_unique<std::vector<ObjectBlueprint>>();
    holder->push_back(parser.parse_object(j, where, holder.get(), index));
    holder->front().template_root = true;
    parser.check_unique_explicit_ids(*holder);
    parser.resolve(*holder);
    // The tree is complete and its references point into `holder`; the template takes the
    // root by move, which keeps the child vectors (and so the targets) where they are.
    // The root itself moves, so references to the root are re-pointed.
    const ObjectBlueprint* old_root = &holder->front();
    auto t = std::make_unique<Template>(source, std::move(holder->front()), parser.text());
    std::function<void(const ObjectBlueprint&)> repoint = [&](const ObjectBlueprint& o) {
        for (const auto& c : o.components)
            for (const auto& f : c.fields)
                if (f.target == old_root) const_cast<FieldBlueprint&>(f).target = &t->root();
        for (const auto& ch : o.children) repoint(ch);
    };
    repoint(t->root());
    return t;
}

}  // namespace

namespace {

std::unique_ptr<SceneBlueprint> parse_scene_shared(std::shared_ptr<const std::string> text,
                                                   const std::string& file,
                                                   const LoadContext& context) {
    const json root = parse_json_text(*text, file);
    return parse_scene_json(root, std::move(text), file, context);
}

}  // namespace

std::unique_ptr<SceneBlueprint> parse_scene_text(std::string_view text, const std::string& file,
                                                 const LoadContext& context) {
    return parse_scene_shared(std::make_shared<const std::string>(text), file, context);
}

std::unique_ptr<SceneBlueprint> parse_scene_json(const json& root,
                                                 std::shared_ptr<const std::string> text,
                                                 const std::string& file,
                                                 const LoadContext& context) {
    auto scene = std::make_unique<SceneBlueprint>();
    scene->source = file;
    scene->text = text;
    FileParser parser(file, std::move(text), root, context, &scene->local_templates);
    if (!root.is_object()) parser.fail("", "a scene file must be a JSON object");
    for (const auto& [key, value] : root.items())
        if (key != "objects" && key != "templates" && key != "title" && key != "$schema")
            parser.fail(
                "", "unknown top-level key " + quote(key) + " (expected title, templates, objects)",
                &value, true);
    if (auto it = root.find("title"); it != root.end()) {
        if (!it->is_string()) parser.fail("", "\"title\" must be a text", &*it);
        scene->title = it->get<std::string>();
    }
    if (auto it = root.find("templates"); it != root.end()) {
        if (!it->is_array()) parser.fail("", "\"templates\" must be a list", &*it);
        for (std::size_t i = 0; i < it->size(); ++i) {
            auto t = parse_template(parser, (*it)[i], file, i);
            if (parser.find_template(t->name()))
                parser.fail("template " + std::to_string(i),
                            "template " + quote(t->name()) + " is defined twice", &(*it)[i]);
            scene->local_templates.push_back(std::move(t));
        }
    }
    auto objects = root.find("objects");
    if (objects == root.end()) parser.fail("", "a scene file needs a list \"objects\"");
    if (!objects->is_array()) parser.fail("", "a scene file needs a list \"objects\"", &*objects);
    // Parse into the final vector: reserve so that no element moves while blueprints point at it.
    scene->objects.reserve(objects->size());
    for (std::size_t i = 0; i < objects->size(); ++i)
        scene->objects.push_back(
            parser.parse_object((*objects)[i], "object " + std::to_string(i), &scene->objects, i));
    parser.check_unique_explicit_ids(scene->objects);
    parser.resolve(scene->objects);
    parser.resolve_templates([&](const std::string& name) { return parser.find_template(name); });
    return scene;
}

std::unique_ptr<SceneBlueprint> parse_scene_file(const fs::path& file, const LoadContext& context) {
    return parse_scene_shared(std::make_shared<const std::string>(read_text_file(file)),
                              file.string(), context);
}

void TemplateLibrary::add(std::unique_ptr<Template> t) {
    const std::string name = t->name();
    if (auto it = templates_.find(name); it != templates_.end())
        throw SceneError(file_shown(t->source()) + ": template " + quote(name) +
                         " is already defined in " + file_shown(it->second->source()));
    templates_.emplace(name, std::move(t));
}

const Template* TemplateLibrary::find(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second.get();
}

TemplateLibrary::ParsedFile TemplateLibrary::parse_file(std::string path, std::string text) {
    // The text is kept beside its tree: messages about the file point into it.
    auto shared = std::make_shared<const std::string>(std::move(text));
    auto root = parse_json_text(*shared, path);
    return ParsedFile{std::move(path), std::move(shared), std::move(root)};
}

void TemplateLibrary::load_folder(const fs::path& folder, const ComponentRegistry& registry,
                                  const fs::path& assets_root) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<ParsedFile> parsed;
    for (const auto& file : files)
        parsed.push_back(parse_file(file.string(), read_text_file(file)));
    load_parsed(parsed, registry, assets_root);
}

void TemplateLibrary::load_texts(const std::vector<std::pair<std::string, std::string>>& files,
                                 const ComponentRegistry& registry, const fs::path& assets_root) {
    std::vector<ParsedFile> parsed;
    for (const auto& [path, text] : files) parsed.push_back(parse_file(path, text));
    load_parsed(parsed, registry, assets_root);
}

void TemplateLibrary::load_parsed(const std::vector<ParsedFile>& files,
                                  const ComponentRegistry& registry, const fs::path& assets_root) {
    // Templates may name templates of other files: parse names first, then everything.
    const LoadContext context{registry, *this, assets_root};
    std::vector<std::unique_ptr<FileParser>> parsers;
    for (const auto& [path, text, root] : files) {
        parsers.push_back(std::make_unique<FileParser>(path, text, root, context, nullptr));
        FileParser& parser = *parsers.back();
        if (!root.is_object() || !root.contains("templates") || !root["templates"].is_array())
            parser.fail(
                "", "a template file must be {\"templates\": [ ... ]}",
                root.is_object() && root.contains("templates") ? &root["templates"] : nullptr);
        for (const auto& [key, value] : root.items())
            if (key != "templates" && key != "$schema")
                parser.fail("", "unknown top-level key " + quote(key), &value, true);
        const auto& list = root["templates"];
        for (std::size_t i = 0; i < list.size(); ++i)
            add(parse_template(*parsers.back(), list[i], path, i));
    }
    for (auto& parser : parsers)
        parser->resolve_templates([&](const std::string& name) { return find(name); });
}

std::string build_fault_position(const std::vector<const ObjectBlueprint*>& trees,
                                 const ObjectBlueprint& object, std::size_t component,
                                 std::string_view field) {
    // The first tree that holds the object is its root's (roots come before their
    // descendants); a file nests objects only so deep, so this stays short.
    for (const ObjectBlueprint* root : trees) {
        std::vector<json_text::Step> path{
            std::string(root->template_root ? "templates" : "objects"), std::size_t{root->index}};
        if (!steps_to(*root, &object, path)) continue;
        if (!root->text) return {};
        if (component < object.components.size()) {
            path.emplace_back(std::string("components"));
            path.emplace_back(component);
            const auto& fields = object.components[component].fields;
            if (!field.empty() &&
                std::any_of(fields.begin(), fields.end(),
                            [&](const FieldBlueprint& f) { return f.desc->name == field; }))
                path.emplace_back(std::string(field));
        }
        const std::string_view text = *root->text;
        const auto offset = json_text::offset_of(text, path);
        return offset ? json_text::line_and_column(text, *offset) : std::string();
    }
    return {};
}

}  // namespace platform
