/*
 * Turns the layer settings, already parsed as JSON, into a table of layer names, one touch bitmask
 * per layer and optional default layers. parse() checks the top-level keys, fills the names and
 * sizes the masks, and only then hands the table to parse_touch() and parse_defaults(), because
 * both resolve names through index(). A layer's place in the list is its index and also its bit
 * number in every mask. The first problem found throws a SceneError, so a caller never receives a
 * half-filled table.
 */
#include <algorithm>
#include <set>

#include "platform/core/scene_file.hpp"
#include "platform/physics/physics.hpp"

namespace platform {
using nlohmann::json;

// A linear search, so the result is the position in the "layers" list; callers must test for -1
// before using it as a mask index or shift.
int LayerTable::index(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerTable::names_text() const {
    std::string out;
    for (const auto& n : names_) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// With no names, index() answers -1 for every name, so no index is valid for touch() or
// touch_mask() on this table.
LayerTable LayerTable::missing(std::string source) {
    LayerTable t;
    t.source_ = std::move(source);
    return t;
}

LayerTable LayerTable::parse(const json& table, const std::string& source) {
    // The checks below rely on this throwing: the code after each call assumes that the condition
    // held.
    const Fail fail = [&](const std::string& what) -> void {
        throw SceneError(file_shown(source) + ": " + what);
    };
    if (!table.is_object())
        fail("the layer table must be a JSON object with \"layers\" and \"touch\"");
    for (const auto& [key, value] : table.items())
        if (key != "layers" && key != "touch" && key != "defaults" && key != "$schema")
            fail("unknown key " + quote(key) + " (expected layers, touch, defaults)");

    LayerTable t;
    t.source_ = source;
    const auto layers = table.find("layers");
    if (layers == table.end() || !layers->is_array() || layers->empty())
        fail("\"layers\" must be a non-empty list of layer names");
    // Each layer needs its own bit in a 32-bit mask, so the highest index is 31 and 1u << index
    // stays defined.
    if (layers->size() > static_cast<std::size_t>(kMaxLayers))
        fail("\"layers\" lists " + std::to_string(layers->size()) + " layers; at most " +
             std::to_string(kMaxLayers) + " are possible");
    for (const auto& name : *layers) {
        if (!name.is_string() || name.get<std::string>().empty())
            fail("\"layers\": every layer name must be a non-empty text, got " + shown(name));
        if (t.index(name.get<std::string>()) >= 0)
            fail("\"layers\": layer " + quote(name.get<std::string>()) + " is listed twice");
        t.names_.push_back(name.get<std::string>());
    }
    // Must follow the loop, when the number of names is final. Zero masks mean that without
    // "touch" no layers touch.
    t.masks_.assign(t.names_.size(), 0u);

    const auto touch = table.find("touch");
    if (touch != table.end()) parse_touch(t, *touch, fail);
    if (const auto defaults = table.find("defaults"); defaults != table.end())
        parse_defaults(t, *defaults, fail);
    return t;
}

void LayerTable::parse_touch(LayerTable& t, const json& touch, const Fail& fail) {
    if (!touch.is_object())
        fail("\"touch\" must map layer names to lists of the layers they touch");
    for (const auto& [key, list] : touch.items()) {
        const std::string where = "\"touch\": " + quote(key);
        const int a = t.index(key);
        if (a < 0)
            fail(where + ": unknown layer " + quote(key) + " (layers: " + t.names_text() + ")");
        if (!list.is_array()) fail(where + " must be a list of layer names, got " + shown(list));
        // Fresh for each list: a name may not repeat within one, but two layers may list each
        // other, which sets the same bits again.
        std::set<std::string> seen;
        for (const auto& other : list) {
            if (!other.is_string()) fail(where + ": expected a layer name, got " + shown(other));
            const std::string name = other.get<std::string>();
            const int b = t.index(name);
            if (b < 0)
                fail(where + ": unknown layer " + quote(name) + " (layers: " + t.names_text() +
                     ")");
            if (!seen.insert(name).second)
                fail(where + ": layer " + quote(name) + " is listed twice");
            // Setting both bits keeps the masks symmetric. With layers default, player, ground and
            // "player": ["ground"], a is 1 and b is 2, so player's mask gains 4 and ground's gains
            // 2.
            t.masks_[a] |= 1u << b;
            t.masks_[b] |= 1u << a;
        }
    }
}

void LayerTable::parse_defaults(LayerTable& t, const json& defaults, const Fail& fail) {
    if (!defaults.is_object())
        fail(
            "\"defaults\" must map component types (Collider, CharacterMover) to their "
            "default layers");
    // Returns the name only once it is known to be in the table, so stored defaults always
    // resolve.
    auto layer = [&](const json& v, const std::string& where) {
        if (!v.is_string()) fail(where + ": expected a layer name, got " + shown(v));
        const std::string name = v.get<std::string>();
        if (t.index(name) < 0)
            fail(where + ": unknown layer " + quote(name) + " (layers: " + t.names_text() + ")");
        return name;
    };
    for (const auto& [type, fields] : defaults.items()) {
        const std::string here = "\"defaults\": " + quote(type);
        const bool collider = type == "Collider", mover = type == "CharacterMover";
        if (!collider && !mover)
            fail(here + ": unknown component type (expected Collider, CharacterMover)");
        if (!fields.is_object()) fail(here + " must map fields to layers, got " + shown(fields));
        for (const auto& [field, value] : fields.items()) {
            const std::string where = here + ": " + quote(field);
            // Both types accept "layer"; "blocking_layers" on a Collider falls through to the
            // unknown field error.
            if (field == "layer") {
                (collider ? t.defaults_.collider_layer : t.defaults_.mover_layer) =
                    layer(value, where);
            } else if (mover && field == "blocking_layers") {
                if (!value.is_array())
                    fail(where + ": expected a list of layer names, got " + shown(value));
                std::vector<std::string> names;
                for (const auto& item : value) {
                    names.push_back(layer(item, where));
                    // The name was just added, so a count of 1 is itself and 2 means a repeat.
                    if (std::count(names.begin(), names.end(), names.back()) > 1)
                        fail(where + ": layer " + quote(names.back()) + " is listed twice");
                }
                // An empty list is stored too, which differs from an absent one that leaves the
                // optional unset.
                t.defaults_.mover_blocking_layers = std::move(names);
            } else {
                fail(where + ": unknown field (expected " +
                     (collider ? "layer" : "layer, blocking_layers") + ")");
            }
        }
    }
}

}  // namespace platform
