#pragma once
// Scene-settable fields of component types: one list per type, read by the scene loader,
// the schema writer and anything else that needs to know a component's fields.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/shared_text.hpp"

namespace platform {

class Object;
class Template;

enum class FieldKind {
    number,         // 32-bit float
    integer,        // 32-bit signed integer
    boolean,
    text,
    vector3,        // [x, y, z]
    object_ref,     // id of another object of the same file
    component_ref,  // id of an object that carries a component of the field's type
    template_ref,   // name of an object template
    asset_path,     // path relative to the assets folder, never leaving it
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
    const std::type_info* component_type = nullptr;  // component_ref only
    // custom only: returns an empty text when the value is acceptable, else what is wrong.
    std::function<std::string(const nlohmann::json&)> validate;
    std::function<void(Component&, const FieldValue&)> assign;
    // The field's current value (references as the object or component they point to);
    // empty for custom fields. Used for the state hash and inspectors.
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
        d.read = [m](const Component& c) { return FieldValue{(static_cast<const T&>(c).*m).str()}; };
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
        requires std::derived_from<C, Component>
    FieldList& add(std::string name, C* T::*m, Need need = Need::optional) {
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
    // A field whose JSON shape the component checks itself (a list of controls, of clips...).
    FieldList& add_custom(std::string name,
                          std::function<std::string(const nlohmann::json&)> validate,
                          std::function<void(T&, const nlohmann::json&)> apply,
                          Need need = Need::optional) {
        FieldDesc d;
        d.name = std::move(name);
        d.kind = FieldKind::custom;
        d.need = need;
        d.validate = std::move(validate);
        d.assign = [apply = std::move(apply)](Component& c, const FieldValue& v) {
            if (auto* j = std::get_if<nlohmann::json>(&v)) apply(static_cast<T&>(c), *j);
        };
        out_.push_back(std::move(d));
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
