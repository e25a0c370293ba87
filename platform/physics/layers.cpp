#include <set>

#include "platform/core/scene_file.hpp"
#include "platform/physics/physics.hpp"

namespace platform {
using nlohmann::json;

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

LayerTable LayerTable::all_touching() {
    LayerTable t;
    t.names_ = {"default",    "ground", "player",  "enemy",  "player_shot",
                "enemy_shot", "pickup", "trigger", "barrier"};
    const std::uint32_t all = (1u << t.names_.size()) - 1u;
    t.masks_.assign(t.names_.size(), all);
    return t;
}

LayerTable LayerTable::parse(const json& table, const std::string& source) {
    auto fail = [&](const std::string& what) -> void {
        throw SceneError(escaped(source, 300) + ": " + what);
    };
    if (!table.is_object())
        fail("the layer table must be a JSON object with \"layers\" and \"touch\"");
    for (const auto& [key, value] : table.items())
        if (key != "layers" && key != "touch" && key != "$schema")
            fail("unknown key " + quote(key) + " (expected layers, touch)");

    LayerTable t;
    const auto layers = table.find("layers");
    if (layers == table.end() || !layers->is_array() || layers->empty())
        fail("\"layers\" must be a non-empty list of layer names");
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
    t.masks_.assign(t.names_.size(), 0u);

    const auto touch = table.find("touch");
    if (touch == table.end()) return t;
    if (!touch->is_object())
        fail("\"touch\" must map layer names to lists of the layers they touch");
    for (const auto& [key, list] : touch->items()) {
        const std::string where = "\"touch\": " + quote(key);
        const int a = t.index(key);
        if (a < 0)
            fail(where + ": unknown layer " + quote(key) + " (layers: " + t.names_text() + ")");
        if (!list.is_array()) fail(where + " must be a list of layer names, got " + shown(list));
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
            t.masks_[a] |= 1u << b;
            t.masks_[b] |= 1u << a;
        }
    }
    return t;
}

}  // namespace platform
