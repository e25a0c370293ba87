/*
 * Builds one JSON Schema document from the component registry. Each field description becomes a
 * small schema, the fields of a component become a closed object, and these are gathered under
 * "$defs" next to the shared vector and object shapes. The parts point at each other by
 * "#/$defs/..." paths, so a key there and the references to it must change together.
 */
#include "app/scene_schema.hpp"

#include <cstdint>
#include <limits>

namespace app {
using nlohmann::json;
using platform::FieldDesc;
using platform::FieldKind;

namespace {

json field_schema(const FieldDesc& f, const platform::ComponentRegistry& registry) {
    // The doubled braces matter: a list of pairs that each start with a string becomes a JSON
    // object, while {"type", "number"} alone would become an array of two strings.
    switch (f.kind) {
        case FieldKind::number:
            return {{"type", "number"}};
        case FieldKind::integer:
            // Bounds of a 32-bit integer, -2147483648 to 2147483647, so an editor flags a number
            // outside them.
            return {{"type", "integer"},
                    {"minimum", std::numeric_limits<std::int32_t>::min()},
                    {"maximum", std::numeric_limits<std::int32_t>::max()}};
        case FieldKind::boolean:
            return {{"type", "boolean"}};
        case FieldKind::text:
            return {{"type", "string"}};
        case FieldKind::vector3:
            return {{"$ref", "#/$defs/vector"}};
        case FieldKind::object_ref:
            return {{"type", "string"}, {"description", "id of an object of the same file"}};
        case FieldKind::component_ref: {
            // With no component type given, or one the registry does not find, the description
            // falls back to "matching". The schema itself only asks for a string: it cannot check
            // what the id points at.
            const platform::ComponentType* t =
                f.component_type ? registry.find(*f.component_type) : nullptr;
            return {{"type", "string"},
                    {"description", "id of an object of the same file that carries a " +
                                        (t ? t->name : std::string("matching")) + " component"}};
        }
        case FieldKind::template_ref:
            return {{"type", "string"}, {"description", "name of an object template"}};
        case FieldKind::asset_path:
            return {{"type", "string"}, {"description", "path of a file inside the assets folder"}};
        case FieldKind::choice:
            return {{"enum", f.choices}};
        case FieldKind::custom:
            // A field may bring its own schema. Without one the result holds only a description,
            // which restricts nothing, so any value passes here.
            if (!f.schema.is_null()) return f.schema;
            return {{"description", "checked by the component when the scene loads"}};
    }
    // Reached only by a kind not handled above; the empty schema accepts any value.
    return json::object();
}

// additionalProperties is false, so a field missing from the properties is refused, and that
// includes the runtime fields skipped below.
json component_schema(const platform::ComponentType& type,
                      const platform::ComponentRegistry& registry) {
    json properties = {{"type", {{"const", type.name}}}};
    json required = json::array({"type"});
    for (const FieldDesc& f : type.fields) {
        if (f.runtime) continue;  // kept by the component as it runs: no scene sets it
        properties[f.name] = field_schema(f, registry);
        // With a required field "speed" and an optional "delay", both are listed as properties but
        // the required list is ["type", "speed"].
        if (f.need == platform::Need::required) required.push_back(f.name);
    }
    return {{"type", "object"},
            {"properties", properties},
            {"required", required},
            {"additionalProperties", false}};
}

}  // namespace

json scene_schema(const platform::ComponentRegistry& registry) {
    json defs;
    defs["vector"] = {
        {"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 3}};
    json names = json::array();
    json by_type = json::array();
    for (const platform::ComponentType* t : registry.types()) {
        names.push_back(t->name);
        defs["component." + t->name] = component_schema(*t, registry);
        // One if/then pair for each component type: the branch applies only when "type" equals
        // that name. The condition also holds when "type" is absent, but "component" below
        // requires it, so such an entry fails anyway.
        by_type.push_back({{"if", {{"properties", {{"type", {{"const", t->name}}}}}}},
                           {"then", {{"$ref", "#/$defs/component." + t->name}}}});
    }
    // allOf runs every pair, of which just the one with the matching name adds rules. The enum is
    // what refuses an unknown type, since no pair would match it.
    defs["component"] = {{"type", "object"},
                         {"required", json::array({"type"})},
                         {"properties", {{"type", {{"enum", names}}}}},
                         {"allOf", by_type}};
    // Only the name is required. "children" refers back to this same definition, which lets
    // objects nest to any depth.
    defs["object"] = {
        {"type", "object"},
        {"required", json::array({"name"})},
        {"additionalProperties", false},
        {"properties",
         {{"id",
           {{"type", "string"},
            {"minLength", 1},
            {"description", "key for references; the name when absent"}}},
          {"name", {{"type", "string"}, {"minLength", 1}}},
          {"active", {{"type", "boolean"}}},
          {"position", {{"$ref", "#/$defs/vector"}}},
          {"rotation", {{"$ref", "#/$defs/vector"}, {"description", "degrees about x, y and z"}}},
          {"scale", {{"$ref", "#/$defs/vector"}}},
          {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
          {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}}};
    const json objects = {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}};
    auto needs = [](const char* key) { return json{{"required", json::array({key})}}; };
    // A scene lists its objects; a template file holds only templates.
    json template_file = needs("templates");
    // Templates with a title but no objects match neither branch of the anyOf below and are
    // refused. Templates together with objects still pass, through the first branch.
    template_file["not"] = {{"anyOf", json::array({needs("objects"), needs("title")})}};
    json schema;
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = "Trinchera scene or template file";
    schema["type"] = "object";
    schema["additionalProperties"] = false;
    // "$schema" has to be listed, or additionalProperties would refuse a file that names its
    // schema.
    schema["properties"] = {{"$schema", {{"type", "string"}}},
                            {"title", {{"type", "string"}}},
                            {"templates", objects},
                            {"objects", objects}};
    schema["anyOf"] = json::array({needs("objects"), template_file});
    schema["$defs"] = defs;
    return schema;
}

}  // namespace app
