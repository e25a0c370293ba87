#pragma once
// The fields of component types: one list per type, read by the scene loader, the schema
// writer, the state hash and the trace. A scene field is set from scene files; a runtime field
// is state the component keeps from one frame to the next: listed, hashed and traced, never
// set from a scene.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/shared_text.hpp"

namespace platform {

class Object;
class Template;

enum class FieldKind {
    number,   // 32-bit float
    integer,  // 32-bit signed integer
    boolean,
    text,
    vector3,        // [x, y, z]
    object_ref,     // id of another object of the same file
    component_ref,  // id of an object that carries a component of the field's type
    template_ref,   // name of an object template
    asset_path,     // path relative to the assets folder, never leaving it
    choice,         // one of a few names (FieldDesc::choices)
    custom,         // any JSON, checked by the field's own validator
};

const char* to_string(FieldKind kind);

enum class Need { optional, required };

using FieldValue = std::variant<std::monostate, float, std::int32_t, bool, std::string, Vec3,
                                Object*, Component*, const Template*, nlohmann::json>;

struct FieldDesc {
    std::string name;
    FieldKind kind = FieldKind::number;
    Need need = Need::optional;
    bool runtime = false;  // kept by the component as it runs; no scene sets it
    const std::type_info* component_type = nullptr;  // component_ref only
    std::vector<std::string> choices;                // choice only: the names it takes
    // custom only: returns an empty text when the value is acceptable, else what is wrong.
    std::function<std::string(const nlohmann::json&)> validate;
    // custom only: the JSON schema of the values it takes.
    nlohmann::json schema;
    std::function<void(Component&, const FieldValue&)> assign;
    // The field's current value (references as the object or component they point to, custom
    // fields as JSON, choices as their name). Used for the state hash, the trace and inspectors.
    std::function<FieldValue(const Component&)> read;
};

// Collects the field list of component type T; T declares
//     static void describe(platform::FieldList<T>& fields);
template <class T>
class FieldList {
  public:
    explicit FieldList(std::vector<FieldDesc>& out) : out_(out) {}

    FieldList& add(std::string name, float T::*m, Need need = Need::optional) {
        return simple<float>(std::move(name), FieldKind::number, m, need);
    }
    FieldList& add(std::string name, std::int32_t T::*m, Need need = Need::optional) {
        return simple<std::int32_t>(std::move(name), FieldKind::integer, m, need);
    }
    FieldList& add(std::string name, bool T::*m, Need need = Need::optional) {
        return simple<bool>(std::move(name), FieldKind::boolean, m, need);
    }
    FieldList& add(std::string name, std::string T::*m, Need need = Need::optional) {
        return simple<std::string>(std::move(name), FieldKind::text, m, need);
    }
    // A shared text reads and writes as a text field.
    FieldList& add(std::string name, SharedText T::*m, Need need = Need::optional) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = FieldKind::text;
        d.need = need;
        d.assign = [m](Component& c, const FieldValue& v) {
            if (auto* value = std::get_if<std::string>(&v)) static_cast<T&>(c).*m = *value;
        };
        d.read = [m](const Component& c) {
            return FieldValue{(static_cast<const T&>(c).*m).str()};
        };
        out_.push_back(std::move(d));
        return *this;
    }
    FieldList& add(std::string name, Vec3 T::*m, Need need = Need::optional) {
        return simple<Vec3>(std::move(name), FieldKind::vector3, m, need);
    }
    FieldList& add(std::string name, Object* T::*m, Need need = Need::optional) {
        return simple<Object*>(std::move(name), FieldKind::object_ref, m, need);
    }
    FieldList& add(std::string name, const Template* T::*m, Need need = Need::optional) {
        return simple<const Template*>(std::move(name), FieldKind::template_ref, m, need);
    }
    template <class C>
    requires std::derived_from<C, Component> FieldList& add(std::string name, C* T::*m,
                                                            Need need = Need::optional) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = FieldKind::component_ref;
        d.need = need;
        d.component_type = &typeid(C);
        d.assign = [m](Component& c, const FieldValue& v) {
            auto* target = std::get_if<Component*>(&v);
            static_cast<T&>(c).*m = target ? dynamic_cast<C*>(*target) : nullptr;
        };
        d.read = [m](const Component& c) {
            return FieldValue{static_cast<Component*>(static_cast<const T&>(c).*m)};
        };
        out_.push_back(std::move(d));
        return *this;
    }
    FieldList& add_asset_path(std::string name, std::string T::*m, Need need = Need::optional) {
        simple<std::string>(std::move(name), FieldKind::text, m, need);
        out_.back().kind = FieldKind::asset_path;
        return *this;
    }
    // A field whose JSON shape the component checks itself (a list of controls, of layers...):
    // `schema` describes the values it takes, `read` gives the value back as JSON.
    FieldList& add_custom(std::string name, nlohmann::json schema,
                          std::function<std::string(const nlohmann::json&)> validate,
                          std::function<void(T&, const nlohmann::json&)> apply,
                          std::function<nlohmann::json(const T&)> read,
                          Need need = Need::optional) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = FieldKind::custom;
        d.need = need;
        d.schema = std::move(schema);
        d.validate = std::move(validate);
        d.assign = [apply = std::move(apply)](Component& c, const FieldValue& v) {
            if (auto* j = std::get_if<nlohmann::json>(&v)) apply(static_cast<T&>(c), *j);
        };
        d.read = [read = std::move(read)](const Component& c) {
            return FieldValue{read(static_cast<const T&>(c))};
        };
        out_.push_back(std::move(d));
        return *this;
    }
    // A field that takes one of a few names, each standing for a value of E (an enumeration):
    // a scene naming anything else is refused when it loads.
    template <class E>
    requires std::is_enum_v<E> FieldList& add_choice(std::string name, E T::*m,
                                                     std::vector<std::pair<std::string, E>> names,
                                                     Need need = Need::optional) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = FieldKind::choice;
        d.need = need;
        for (const auto& n : names) d.choices.push_back(n.first);
        d.assign = [m, names](Component& c, const FieldValue& v) {
            if (auto* text = std::get_if<std::string>(&v))
                for (const auto& n : names)
                    if (n.first == *text) static_cast<T&>(c).*m = n.second;
        };
        d.read = [m, names](const Component& c) {
            for (const auto& n : names)
                if (n.second == static_cast<const T&>(c).*m) return FieldValue{n.first};
            return FieldValue{std::string()};
        };
        out_.push_back(std::move(d));
        return *this;
    }
    // The same for a field kept as its name.
    FieldList& add_choice(std::string name, std::string T::*m, std::vector<std::string> names,
                          Need need = Need::optional) {
        simple<std::string>(std::move(name), FieldKind::choice, m, need);
        out_.back().choices = std::move(names);
        return *this;
    }
    // State the component keeps from one frame to the next (a timer, a cooldown, a flag): listed
    // after the scene's fields, hashed and traced, and never set from a scene.
    // Numbers, flags and vectors only: a reference held from frame to frame may outlive what
    // it points to.
    template <class M, class C>
    requires std::is_base_of_v<C, T> &&
        (std::is_same_v<M, float> || std::is_same_v<M, std::int32_t> || std::is_same_v<M, bool> ||
         std::is_same_v<M, Vec3>)FieldList& runtime(std::string name, M C::*m) {
        add(std::move(name), static_cast<M T::*>(m));
        out_.back().runtime = true;
        out_.back().need = Need::optional;
        return *this;
    }

  private:
    template <class V, class M>
    FieldList& simple(std::string name, FieldKind kind, M m, Need need) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = kind;
        d.need = need;
        d.assign = [m](Component& c, const FieldValue& v) {
            if (auto* value = std::get_if<V>(&v)) static_cast<T&>(c).*m = *value;
        };
        d.read = [m](const Component& c) { return FieldValue{V(static_cast<const T&>(c).*m)}; };
        out_.push_back(std::move(d));
        return *this;
    }
    std::vector<FieldDesc>& out_;
};

}  // namespace platform
