#pragma once
// Structure-aware mutations for the fuzz targets: an input that is valid JSON (a scene or
// template file) or JSON Lines (an input script) is changed as JSON, its values and lists, so
// that most inputs stay past the parser and reach the component checks and the game. Inputs
// that are not valid JSON, and one mutation in five, go to libFuzzer's byte mutator instead.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/registry.hpp"

namespace fuzz_targets {
using nlohmann::json;

// libFuzzer's own mutator (LLVMFuzzerMutate) in the fuzz programs; anything of its shape in a test.
using ByteMutator = std::function<std::size_t(std::uint8_t*, std::size_t, std::size_t)>;

// A small generator (splitmix64): a mutation makes a handful of choices from a new seed each
// time, and seeding a Mersenne twister cost more than the choices themselves.
class SmallRng {
  public:
    explicit SmallRng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t operator()() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

  private:
    std::uint64_t state_;
};

class JsonMutator {
  public:
    explicit JsonMutator(unsigned seed) : rng_(seed) {}

    // One of 0 .. n-1 (the bias of a remainder of 64 bits is far below anything that matters).
    std::size_t pick(std::size_t n) { return n ? static_cast<std::size_t>(rng_() % n) : 0; }
    bool chance(int one_in) { return pick(static_cast<std::size_t>(one_in)) == 0; }

    json number() {
        static const double numbers[] = {
            -1,    0,    1,     0.5,    -0.0001,      2,  10, 100000, 1e38, 3e38, -3e38,
            1e-45, -1e6, 0.016, 1.0001, 2147483647.0, 64, 65, 4096,   -100};
        static const std::int64_t integers[] = {-1,
                                                0,
                                                1,
                                                2,
                                                3,
                                                63,
                                                64,
                                                2147483647,
                                                -2147483648LL,
                                                2147483648LL,
                                                -2147483649LL,
                                                9007199254740993LL};
        if (chance(3)) return integers[pick(std::size(integers))];
        if (chance(6)) return json(std::numeric_limits<std::uint64_t>::max());
        return numbers[pick(std::size(numbers))];
    }
    std::string word(const std::vector<std::string>& extra) {
        static const std::vector<std::string> words = {"",
                                                       "default",
                                                       "ground",
                                                       "player",
                                                       "enemy",
                                                       "player_shot",
                                                       "enemy_shot",
                                                       "pickup",
                                                       "trigger",
                                                       "barrier",
                                                       "box",
                                                       "sphere",
                                                       "capsule",
                                                       "LeftThumbStick",
                                                       "ButtonA",
                                                       "ButtonB",
                                                       "Jugar",
                                                       "thumbstick",
                                                       "button",
                                                       "bottom_left",
                                                       "top_right",
                                                       "center",
                                                       "a\nb",
                                                       "../escape",
                                                       "/etc/passwd",
                                                       std::string(300, 'x'),
                                                       "Bala",
                                                       "corre",
                                                       "dispara",
                                                       "down",
                                                       "move",
                                                       "up",
                                                       "cancel"};
        const auto& types = component_types();
        const std::size_t total = words.size() + types.size() + extra.size();
        std::size_t i = pick(total);
        if (i < words.size()) return words[i];
        i -= words.size();
        if (i < types.size()) return types[i]->name;
        return extra[i - types.size()];
    }
    json value(const std::vector<std::string>& names) {
        switch (pick(7)) {
            case 0:
                return number();
            case 1:
                return word(names);
            case 2:
                return chance(2);
            case 3:
                return json::array({number(), number(), number()});
            case 4:
                return json::array({word(names), word(names)});
            case 5:
                return json(nullptr);
            default:
                return json::object({{word(names), value_leaf(names)}});
        }
    }
    json value_leaf(const std::vector<std::string>& names) {
        return chance(2) ? json(number()) : json(word(names));
    }

    // A value that suits the field: mostly right in shape, sometimes not.
    json field_value(const platform::FieldDesc& f, const std::vector<std::string>& names) {
        if (chance(5)) return value(names);
        using K = platform::FieldKind;
        switch (f.kind) {
            case K::number:
                return number();
            case K::integer:
                return number();
            case K::boolean:
                return chance(2);
            case K::vector3:
                return json::array({number(), number(), number()});
            case K::custom:
                return chance(2) ? json::array({word(names), word(names)}) : json(word(names));
            default:
                return word(names);
        }
    }

    static const std::vector<const platform::ComponentType*>& component_types() {
        static const auto types = game::every_component_type().types();
        return types;
    }

    // The JSON pointer to `target` (found by address) inside `j`, into `at`; false if absent.
    static bool pointer_to(json& j, const json* target, json::json_pointer& at) {
        if (&j == target) return true;
        if (j.is_object()) {
            for (auto& [k, v] : j.items()) {
                at.push_back(k);
                if (pointer_to(v, target, at)) return true;
                at.pop_back();
            }
        } else if (j.is_array()) {
            for (std::size_t i = 0; i < j.size(); ++i) {
                at.push_back(std::to_string(i));
                if (pointer_to(j[i], target, at)) return true;
                at.pop_back();
            }
        }
        return false;
    }

    // What a document holds, as pointers into it (valid until its first change). The lists
    // are kept from one mutation to the next so that their memory is reused.
    struct Parts {
        std::vector<json*> nodes, objects, arrays, components, scene_objects;
        std::vector<std::string> names;
        void collect(json& j) {
            nodes.push_back(&j);
            if (j.is_object()) {
                objects.push_back(&j);
                if (auto t = j.find("type"); t != j.end() && t->is_string())
                    components.push_back(&j);
                if (auto n = j.find("name"); n != j.end() && n->is_string()) {
                    scene_objects.push_back(&j);
                    names.push_back(n->get<std::string>());
                }
                for (auto& v : j) collect(v);
            } else if (j.is_array()) {
                arrays.push_back(&j);
                for (auto& v : j) collect(v);
            }
        }
    };
    static Parts& parts_of(json& doc) {
        static Parts parts;
        for (auto* list :
             {&parts.nodes, &parts.objects, &parts.arrays, &parts.components, &parts.scene_objects})
            list->clear();
        parts.names.clear();
        parts.collect(doc);
        return parts;
    }

    // One structural change to a scene or template file, `parts` collected from it by
    // `parts_of`; false when none applied. A change that does not apply leaves the document as
    // it was, so its parts serve the next try too.
    bool change_document(json& doc, Parts& parts) {
        auto& nodes = parts.nodes;
        auto& objects = parts.objects;
        auto& arrays = parts.arrays;
        auto& components = parts.components;
        auto& scene_objects = parts.scene_objects;
        const auto& names = parts.names;
        switch (pick(7)) {
            case 0: {  // a leaf value replaced
                json* n = nodes[pick(nodes.size())];
                if (n->is_structured() && !chance(8)) return false;
                *n = n->is_number() && chance(2) ? number() : value(names);
                return true;
            }
            case 1: {  // a key removed
                if (objects.empty()) return false;
                json* o = objects[pick(objects.size())];
                if (o->empty()) return false;
                auto it = o->begin();
                std::advance(it, static_cast<std::ptrdiff_t>(pick(o->size())));
                o->erase(it.key());
                return true;
            }
            case 2: {  // a field of the component's type set
                if (components.empty()) return false;
                json* c = components[pick(components.size())];
                const auto* type =
                    game::every_component_type().find((*c)["type"].get<std::string>());
                if (!type || type->fields.empty()) return false;
                const auto& f = type->fields[pick(type->fields.size())];
                (*c)[f.name] = field_value(f, names);
                return true;
            }
            case 3: {  // a list's element copied, removed or moved
                if (arrays.empty()) return false;
                json* a = arrays[pick(arrays.size())];
                if (a->empty()) return false;
                const std::size_t i = pick(a->size()), k = pick(a->size());
                switch (pick(3)) {
                    case 0:
                        a->insert(a->begin() + static_cast<std::ptrdiff_t>(k), json((*a)[i]));
                        break;
                    case 1:
                        a->erase(i);
                        break;
                    default:
                        std::swap((*a)[i], (*a)[k]);
                        break;
                }
                return true;
            }
            case 4: {  // a component of any type, with a few of its fields, added to an object
                if (scene_objects.empty()) return false;
                json* o = scene_objects[pick(scene_objects.size())];
                const auto& types = component_types();
                const auto* type = types[pick(types.size())];
                json c = {{"type", type->name}};
                for (const auto& f : type->fields)
                    if (f.need == platform::Need::required || chance(3))
                        c[f.name] = field_value(f, names);
                json& list = (*o)["components"];
                if (!list.is_array()) list = json::array();
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size() + 1)), c);
                return true;
            }
            case 5: {  // a component moved to another object
                if (scene_objects.size() < 2) return false;
                const std::size_t a = pick(scene_objects.size()), b = pick(scene_objects.size());
                json* from = scene_objects[a];
                if (a == b || !from->contains("components") || !(*from)["components"].is_array() ||
                    (*from)["components"].empty())
                    return false;
                const std::size_t i = pick((*from)["components"].size());
                json moved = (*from)["components"][i];
                // The copy goes in first, through the pointer still valid; the original is
                // then removed through its path (the insertion may have moved it in memory).
                json::json_pointer path_of_from;
                pointer_to(doc, from, path_of_from);
                json& target = (*scene_objects[b])["components"];
                if (!target.is_array()) target = json::array();
                target.push_back(std::move(moved));
                json& list = doc.at(path_of_from).at("components");
                if (i < list.size()) list.erase(i);
                return true;
            }
            default: {  // an object becomes the child of another, or a template
                if (scene_objects.empty()) return false;
                json copy = *scene_objects[pick(scene_objects.size())];
                json* to = scene_objects[pick(scene_objects.size())];
                if (chance(2) && doc.is_object()) {
                    json& templates = doc["templates"];
                    if (!templates.is_array()) templates = json::array();
                    copy["name"] = word(names) + "T";
                    templates.push_back(std::move(copy));
                } else {
                    json& children = (*to)["children"];
                    if (!children.is_array()) children = json::array();
                    children.push_back(std::move(copy));
                }
                return true;
            }
        }
    }

    // One change to an input script: a line's value, a line copied, removed or moved, or a
    // new action line.
    bool mutate_script(std::vector<json>& lines) {
        const std::vector<std::string> names = {"LeftThumbStick", "RightThumbStick", "ButtonA",
                                                "ButtonB",        "Jugar",           "Salir",
                                                "Privacy Policy"};
        // Mostly early frames: a script plays only until shortly after its last action.
        auto frame = [&] {
            return json(chance(4) ? number() : json(1 + pick(chance(2) ? 30 : 120)));
        };
        switch (pick(4)) {
            case 0: {
                if (lines.empty()) return false;
                json& line = lines[pick(lines.size())];
                if (!line.is_object() || line.empty()) return false;
                auto it = line.begin();
                std::advance(it, static_cast<std::ptrdiff_t>(pick(line.size())));
                *it = it->is_number() && chance(2) ? json(number()) : value(names);
                return true;
            }
            case 1: {
                if (lines.empty()) return false;
                const std::size_t i = pick(lines.size()), k = pick(lines.size());
                switch (pick(3)) {
                    case 0:
                        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(k),
                                     json(lines[i]));
                        break;
                    case 1:
                        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                        break;
                    default:
                        std::swap(lines[i], lines[k]);
                        break;
                }
                return true;
            }
            default: {
                static const char* phases[] = {"down", "move", "up", "cancel"};
                json line;
                switch (pick(7)) {
                    case 0:
                        line = {{"frame", frame()},
                                {"dt", chance(2) ? json(1.0 / (1 + pick(120))) : json(number())}};
                        break;
                    case 1:
                        line = {{"frame", frame()},
                                {"key", chance(2) ? json(pick(128)) : json(number())},
                                {"down", chance(2)}};
                        break;
                    case 2:
                        line = {{"frame", frame()},
                                {"pointer", pick(4)},
                                {"phase", phases[pick(4)]},
                                {"x", static_cast<double>(pick(1280))},
                                {"y", static_cast<double>(pick(720))}};
                        break;
                    case 3:
                        line = {{"frame", frame()},
                                {"stick", names[pick(2)]},
                                {"x", (static_cast<double>(pick(21)) - 10) / 10},
                                {"y", (static_cast<double>(pick(21)) - 10) / 10}};
                        break;
                    case 4:
                        line = {{"frame", frame()}, {"stick", names[pick(2)]}, {"release", true}};
                        break;
                    case 5:
                        line = {{"frame", frame()},
                                {"button", names[2 + pick(2)]},
                                {"held", chance(2)}};
                        break;
                    default:
                        line = {{"frame", frame()}, {"click", names[4 + pick(3)]}};
                        break;
                }
                lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size() + 1)),
                             line);
                return true;
            }
        }
    }

  private:
    SmallRng rng_;
};

// The scene the mutator made last, as text and as the tree that text parses to. The scene
// target, given those very bytes next, reads the tree instead of parsing them again, and
// leaves it as it was; the mutator's next change, which libFuzzer makes to those same bytes,
// starts from it too.
struct MutatedScene {
    std::string text;
    json tree;
    bool ready = false;
};
inline MutatedScene& last_mutated_scene() {
    static MutatedScene scene;
    return scene;
}

// The tree as parsing its dump() gives it back: a parser reads every integer that is not
// negative as unsigned, where a mutation may have put a signed one. (Numbers of other kinds,
// texts, lists and objects come back as they were.)
inline void as_parsed(json& j) {
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        if (const auto v = j.get<std::int64_t>(); v >= 0) j = static_cast<std::uint64_t>(v);
    } else if (j.is_structured()) {
        for (auto& element : j) as_parsed(element);
    }
}

// The tree of `data` if the mutator made it last, else null.
inline json* mutated_scene_tree(std::string_view data) {
    MutatedScene& last = last_mutated_scene();
    return last.ready && !last.tree.is_discarded() && last.text == data ? &last.tree : nullptr;
}

// Told by the scene target that the input it ran, parsed there, is not JSON: libFuzzer's next
// change starts from those bytes, and the mutator then goes to the byte mutator without
// parsing them again (most byte mutations' outputs are not JSON). The text's memory is kept
// from one input to the next, so this allocates nothing once it has held the largest input.
inline void not_json_scene(std::string_view data) {
    MutatedScene& last = last_mutated_scene();
    last.text.assign(data);
    last.tree = json(json::value_t::discarded);
    last.ready = true;
}

// `doc.dump()` appended to `out` (whose memory is reused from one change to the next).
inline void dump_into(const json& doc, std::string& out) {
    nlohmann::detail::serializer<json> writer(nlohmann::detail::output_adapter<char>(out), ' ');
    writer.dump(doc, false, false, 0);
}

// The trees of the inputs libFuzzer starts its chains of changes from. Each chain starts from
// an input of the corpus, given as text, and the same few hundred inputs start chain after
// chain: each is parsed once and a chain changes a copy of its tree. An input that the
// mutator's previous change made (a byte mutation's, whose tree it does not know) is in the
// middle of a chain, and is parsed without being kept.
class ChainStarts {
  public:
    json tree(const std::uint8_t* data, std::size_t size) {
        const std::string_view text(reinterpret_cast<const char*>(data), size);
        if (text_hash(text) == last_output_) return json::parse(text, nullptr, false);
        if (const auto it = trees_.find(text); it != trees_.end()) return it->second;
        json tree = json::parse(text, nullptr, false);
        // Bounded: past this many bytes of text kept, all is forgotten and kept afresh.
        if (bytes_ + size > kKeptBytes) {
            trees_.clear();
            bytes_ = 0;
        }
        bytes_ += size;
        trees_.emplace(std::string(text), tree);
        return tree;
    }
    // What the mutator's change gave libFuzzer, so that the next change can tell it apart.
    void made(const std::uint8_t* data, std::size_t size) {
        last_output_ = text_hash(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    bool keeps(std::string_view text) const { return trees_.find(text) != trees_.end(); }
    void forget() {
        trees_.clear();
        bytes_ = 0;
    }
    static std::uint64_t text_hash(std::string_view text) {
        return std::hash<std::string_view>{}(text);
    }

  private:
    static constexpr std::size_t kKeptBytes = std::size_t{16} << 20;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return text_hash(s); }
    };
    std::unordered_map<std::string, json, Hash, std::equal_to<>> trees_;
    std::size_t bytes_ = 0;
    std::uint64_t last_output_ = 0;
};
inline ChainStarts& chain_starts() {
    static ChainStarts starts;
    return starts;
}

inline std::size_t write_out(const std::string& text, std::uint8_t* data, std::size_t max_size) {
    if (text.size() > max_size) return 0;
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

inline std::size_t mutate_scene(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                unsigned seed, const ByteMutator& bytes) {
    JsonMutator m(seed);
    MutatedScene& last = last_mutated_scene();
    const bool known =
        last.ready && last.text == std::string_view(reinterpret_cast<const char*>(data), size);
    last.ready = false;
    if (!m.chance(5)) {
        json doc = known ? std::move(last.tree) : chain_starts().tree(data, size);
        if (!doc.is_discarded()) {
            JsonMutator::Parts& parts = JsonMutator::parts_of(doc);
            for (int tries = 0; tries < 8; ++tries)
                if (m.change_document(doc, parts)) {
                    last.text.clear();
                    dump_into(doc, last.text);
                    if (const std::size_t n = write_out(last.text, data, max_size)) {
                        as_parsed(doc);
                        last.tree = std::move(doc);
                        last.ready = true;
                        return n;
                    }
                    break;
                }
        }
    }
    const std::size_t n = bytes(data, size, max_size);
    chain_starts().made(data, n);
    return n;
}

inline std::size_t mutate_script(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                 unsigned seed, const ByteMutator& bytes) {
    JsonMutator m(seed);
    if (!m.chance(5)) {
        std::vector<json> lines;
        std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
        bool valid = true;
        for (std::string line; valid && std::getline(in, line);) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            lines.push_back(json::parse(line, nullptr, false));
            valid = !lines.back().is_discarded();
        }
        if (valid) {
            for (int tries = 0; tries < 8; ++tries)
                if (m.mutate_script(lines)) {
                    std::string text;
                    for (const auto& l : lines) text += l.dump() + "\n";
                    if (const std::size_t n = write_out(text, data, max_size)) return n;
                    break;
                }
        }
    }
    return bytes(data, size, max_size);
}

}  // namespace fuzz_targets
