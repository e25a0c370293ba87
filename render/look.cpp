/*
 * Translates a scene's look, given as numbers and words, into the typed Look, and resolves what
 * kind an object is. read_look copies the numbers, matches words through pick against the name
 * tables and splits the lists at whitespace. A word it cannot place adds a warning and is passed
 * over, so the defaults and the other entries stand. The same tables supply the valid choices
 * quoted in warnings. kind_of then works from the parsed kinds map alone.
 */
#include "render/look.hpp"

#include <array>
#include <sstream>
#include <utility>

#include "platform/core/object.hpp"
#include "platform/core/render_hints.hpp"

namespace render {
namespace {

// The array size must equal the number of rows: a spare row would hold a null name, which pick
// would then compare against. A new Kind needs a row here, or no scene can name it.
constexpr std::array<std::pair<Kind, const char*>, 26> kKindNames{{
    {Kind::plain, "plain"},
    {Kind::hidden, "hidden"},
    {Kind::ground, "ground"},
    {Kind::pit_fire, "pit_fire"},
    {Kind::pit_water, "pit_water"},
    {Kind::wire, "wire"},
    {Kind::wall, "wall"},
    {Kind::soldier, "soldier"},
    {Kind::infantry, "infantry"},
    {Kind::runner, "runner"},
    {Kind::cannon, "cannon"},
    {Kind::barrel, "barrel"},
    {Kind::boss, "boss"},
    {Kind::pickup_bolt, "pickup_bolt"},
    {Kind::pickup_slime, "pickup_slime"},
    {Kind::pickup_plasma, "pickup_plasma"},
    {Kind::pickup_rocket, "pickup_rocket"},
    {Kind::shot_bolt, "shot_bolt"},
    {Kind::shot_slime, "shot_slime"},
    {Kind::shot_plasma, "shot_plasma"},
    {Kind::shot_rocket, "shot_rocket"},
    {Kind::shot_enemy_rocket, "shot_enemy_rocket"},
    {Kind::shot_enemy_photon, "shot_enemy_photon"},
    {Kind::explosion, "explosion"},
    {Kind::spark, "spark"},
    {Kind::flash, "flash"},
}};

// Writes `out` only on a match, so a caller's default survives an unknown name. The comparison is
// exact, case included.
template <class E, std::size_t N>
bool pick(std::string_view name, const std::array<std::pair<E, const char*>, N>& table, E& out) {
    for (const auto& [value, text] : table)
        if (name == text) {
            out = value;
            return true;
        }
    return false;
}

// Joins the table's names for a warning, such as "trench, road".
template <class E, std::size_t N>
std::string choices(const std::array<std::pair<E, const char*>, N>& table) {
    std::string s;
    for (const auto& [value, text] : table) s += (s.empty() ? "" : ", ") + std::string(text);
    return s;
}

constexpr std::array<std::pair<Surface, const char*>, 4> kSurfaces{{{Surface::grass, "grass"},
                                                                    {Surface::mud, "mud"},
                                                                    {Surface::sand, "sand"},
                                                                    {Surface::snow, "snow"}}};
constexpr std::array<std::pair<Edge, const char*>, 2> kEdges{
    {{Edge::trench, "trench"}, {Edge::road, "road"}}};
constexpr std::array<std::pair<Prop, const char*>, 7> kProps{{{Prop::sandbags, "sandbags"},
                                                              {Prop::wire, "wire"},
                                                              {Prop::crates, "crates"},
                                                              {Prop::drums, "drums"},
                                                              {Prop::ruins, "ruins"},
                                                              {Prop::trees, "trees"},
                                                              {Prop::rocks, "rocks"}}};
constexpr std::array<std::pair<Skyline, const char*>, 5> kSkylines{
    {{Skyline::mountains, "mountains"},
     {Skyline::hills, "hills"},
     {Skyline::dunes, "dunes"},
     {Skyline::city, "city"},
     {Skyline::pines, "pines"}}};

glm::vec3 v3(const platform::Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

bool kind_from_name(std::string_view name, Kind& out) { return pick(name, kKindNames, out); }

// A kind with no row in the table reads as "plain".
const char* kind_name(Kind kind) {
    for (const auto& [value, text] : kKindNames)
        if (value == kind) return text;
    return "plain";
}

// The object's own name wins over its components, which are tried in their order until one has an
// entry. This lets a scene single out one object among many with the same component.
Kind Look::kind_of(const platform::Object& o) const {
    if (kinds.empty()) return Kind::plain;
    if (auto it = kinds.find(o.name()); it != kinds.end()) return it->second;
    for (const auto& c : o.components())
        if (auto it = kinds.find(c->type().name); it != kinds.end()) return it->second;
    return Kind::plain;
}

// With no SceneLook the defaults come back with `present` false.
Look read_look(const platform::SceneLook* look, std::vector<std::string>& warnings) {
    Look out;
    if (!look) return out;
    out.present = true;
    out.sun = v3(look->sun);
    out.sun_color = v3(look->sun_color);
    out.sun_size = look->sun_size;
    out.stars = look->stars;
    out.fog_color = v3(look->fog_color);
    out.fog_start = look->fog_start;
    // Keeps the end at least one unit past the start, so the fog's range is never zero or
    // negative: start 70 with end 50 gives 71.
    out.fog_end = std::max(look->fog_end, look->fog_start + 1.0f);
    out.surface_color = v3(look->surface_color);
    out.soil_color = v3(look->soil_color);
    out.prop_spacing = std::max(look->prop_spacing, 1.0f);
    out.far_color = v3(look->far_color);
    out.near_color = v3(look->near_color);
    out.seed = static_cast<std::uint32_t>(look->seed);
    out.won_field = look->won;
    out.lost_field = look->lost;
    out.weapon_field = look->weapon;
    out.health_field = look->health;
    out.logo = look->logo;
    // Generic, so one body serves the tables of every enum type. On an unknown value it warns and
    // leaves `into` as it was.
    auto one = [&](const char* field, const std::string& value, const auto& table, auto& into) {
        if (!pick(value, table, into))
            warnings.push_back(std::string("SceneLook field \"") + field + "\": unknown value \"" +
                               value + "\" (" + choices(table) + ")");
    };
    one("surface", look->surface, kSurfaces, out.surface);
    one("edge", look->edge, kEdges, out.edge);
    one("far", look->far, kSkylines, out.far);
    one("near", look->near, kSkylines, out.near);
    std::istringstream props(look->props);
    for (std::string word; props >> word;) {
        Prop p;
        one("props", word, kProps, p);
        // `one` reports a bad word but returns nothing, and p is unset after a miss, so a second
        // pick decides whether to keep it. Repeated words are kept, in the order written.
        if (pick(word, kProps, p)) out.props.push_back(p);
    }
    std::istringstream kinds(look->kinds);
    for (std::string pair; kinds >> pair;) {
        // Splits at the first '=': "Tank=boss" maps Tank to boss, while "a=b=c" asks for a kind
        // "b=c" and is refused. Since entries end at whitespace, a name with a space in it cannot
        // be given.
        const auto eq = pair.find('=');
        Kind k;
        if (eq == std::string::npos || eq == 0) {
            warnings.push_back("SceneLook field \"kinds\": \"" + pair + "\" is not NAME=KIND");
        } else if (!kind_from_name(std::string_view(pair).substr(eq + 1), k)) {
            warnings.push_back("SceneLook field \"kinds\": unknown kind \"" + pair.substr(eq + 1) +
                               "\" (" + choices(kKindNames) + ")");
        } else {
            // A name given twice keeps its last kind.
            out.kinds[pair.substr(0, eq)] = k;
        }
    }
    std::istringstream icons(look->icons);
    for (std::string pair; icons >> pair;) {
        const auto eq = pair.find('=');
        // Guarded because npos + 1 wraps to 0, and substr would then return the whole entry as the
        // icon.
        const std::string icon = eq == std::string::npos ? "" : pair.substr(eq + 1);
        if (eq == std::string::npos || eq == 0 || (icon != "jump" && icon != "fire"))
            warnings.push_back("SceneLook field \"icons\": \"" + pair +
                               "\" is not CONTROL=jump or CONTROL=fire");
        else
            out.icons[pair.substr(0, eq)] = icon == "jump" ? Look::Icon::jump : Look::Icon::fire;
    }
    return out;
}

}  // namespace render
