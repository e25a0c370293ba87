/*
 * Writes the engine's state as one line of JSON, built by appending to strings. trace_line makes
 * three fragments by hand, for the class-wide fields, the objects and the events, and gives them
 * to JsonLine as raw text beside the scalar values. The helpers append to the caller's string, so
 * each must leave its brackets closed and its commas right for the text that follows.
 */
#include "backends/headless/trace.hpp"

#include "platform/core/state_hash.hpp"

namespace headless {
using namespace platform;

namespace {

// An object is written as its id and a component as the id of the object holding it, so two
// components of one object look the same here. A type added to FieldValue needs its own branch: if
// none matches, nothing is appended and the key is left without a value. The json dump is compact
// and replaces invalid UTF-8 instead of throwing.
void append_field_value(std::string& out, const FieldValue& value) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out += "null";
            else if constexpr (std::is_same_v<T, float>)
                append_json_number(out, x);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                out += std::to_string(x);
            else if constexpr (std::is_same_v<T, bool>)
                out += x ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>)
                append_json_string(out, x);
            else if constexpr (std::is_same_v<T, Vec3>)
                append_json_array(out, x);
            else if constexpr (std::is_same_v<T, Object*>)
                out += x ? std::to_string(x->id()) : "null";
            else if constexpr (std::is_same_v<T, Component*>)
                out += x ? std::to_string(x->object().id()) : "null";
            else if constexpr (std::is_same_v<T, const Template*>) {
                if (x)
                    append_json_string(out, x->name());
                else
                    out += "null";
            } else if constexpr (std::is_same_v<T, nlohmann::json>)
                out += x.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        },
        value);
}

// Starts with a comma, so it must follow a member already written into an object that is still
// open.
void append_components(std::string& out, const Object& o) {
    out += ",\"components\":[";
    bool first = true;
    for (const auto& c : o.components()) {
        if (!first) out += ',';
        first = false;
        out += "{\"type\":";
        append_json_string(out, c->type().name);
        for (const FieldDesc& f : c->type().fields) {
            // Skipped before the comma is written, so an unreadable field leaves no gap. The comma
            // needs no first-item test because "type" always comes before it.
            if (!f.read) continue;
            out += ',';
            append_json_string(out, f.name);
            out += ':';
            append_field_value(out, f.read(*c));
        }
        out += '}';
    }
    out += ']';
}

}  // namespace

std::string trace_line(const Engine& engine, std::uint64_t frame, bool fields) {
    std::string state = "{";
    // This `fields` hides the bool parameter only inside the if; the object loop below reads the
    // parameter again.
    if (const ClassFieldRegistry* fields = engine.class_fields()) {
        bool first = true;
        for (const auto& e : fields->entries()) {
            if (!first) state += ',';
            first = false;
            append_json_string(state, e.name);
            state += ':';
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // Bool needs its own branch, as std::to_string would write 1 or 0. What
                    // reaches the last else must be a number.
                    if constexpr (std::is_same_v<T, bool>)
                        state += v ? "true" : "false";
                    else if constexpr (std::is_same_v<T, std::string>)
                        append_json_string(state, v);
                    else if constexpr (std::is_same_v<T, float>)
                        append_json_number(state, v);
                    else
                        state += std::to_string(v);
                },
                ClassFieldRegistry::read(e));
        }
    }
    state += '}';

    std::string objects = "[";
    bool first = true;
    for (const Object* o : engine.objects()) {
        if (!first) objects += ',';
        first = false;
        objects += "{\"id\":" + std::to_string(o->id()) + ",\"name\":";
        append_json_string(objects, o->name());
        objects += o->active_self() ? ",\"active\":true" : ",\"active\":false";
        objects += ",\"position\":";
        append_json_array(objects, o->world_position());
        objects += ",\"forward\":";
        append_json_array(objects, o->forward());
        objects += ",\"up\":";
        append_json_array(objects, o->up());
        if (fields) append_components(objects, *o);
        objects += '}';
    }
    objects += ']';

    std::string events = "[";
    first = true;
    for (const auto& e : engine.events().frame_events()) {
        if (!first) events += ',';
        first = false;
        // Added without quotes or escaping, so each event must already be a complete JSON value.
        events += e;
    }
    events += ']';

    return JsonLine()
        .field("frame", static_cast<std::uint64_t>(frame))
        .field("scene", engine.scene_index())
        .field("dt", engine.delta_time())
        .field("hash", to_hex(state_hash(engine)))
        .raw("state", state)
        .raw("objects", objects)
        .raw("events", events)
        .str();
}

}  // namespace headless
