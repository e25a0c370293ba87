/*
 * Component types are owned by one list and found through raw pointers by name, alias or C++ type.
 * Class fields are entries that point at live variables, whose values can be read and put back to
 * the one stored in the entry. A lookup that finds nothing gives null, while registering a type
 * name twice or aliasing an unknown type throws std::logic_error.
 */
#include "platform/core/registry.hpp"

#include <stdexcept>

namespace platform {

const char* to_string(FieldKind kind) {
    switch (kind) {
        case FieldKind::number:
            return "a number";
        case FieldKind::integer:
            return "an integer";
        case FieldKind::boolean:
            return "true or false";
        case FieldKind::text:
            return "a text";
        case FieldKind::vector3:
            return "a vector [x, y, z]";
        case FieldKind::object_ref:
            return "an object id";
        case FieldKind::component_ref:
            return "the id of an object with the component";
        case FieldKind::template_ref:
            return "a template name";
        case FieldKind::asset_path:
            return "an asset path";
        case FieldKind::choice:
            return "one of its names";
        case FieldKind::custom:
            return "a value";
    }
    // Reached only by a value outside the enumerators above; without a default case, a compiler's
    // switch warning can point out a new kind that has no text yet.
    return "value";
}

const FieldDesc* ComponentType::find_field(std::string_view field_name) const {
    for (const auto& f : fields)
        if (f.name == field_name) return &f;
    return nullptr;
}

void ComponentRegistry::insert(std::unique_ptr<ComponentType> type) {
    if (by_name_.count(type->name))
        throw std::logic_error("component type registered twice: " + type->name);
    // The pointers are taken before the move below empties `type`. They stay good when owned_
    // grows, since only the unique_ptrs move, not the types they own.
    by_name_.emplace(type->name, type.get());
    by_cpp_type_.emplace(std::type_index(*type->cpp_type), type.get());
    owned_.push_back(std::move(type));
}

void ComponentRegistry::add_alias(std::string alias, std::string_view existing) {
    // The target must be registered first. It may itself be an alias: the new one then leads
    // straight to the same type, not through the other name.
    const ComponentType* type = find(existing);
    if (!type) throw std::logic_error("alias for unknown component type: " + std::string(existing));
    by_name_.emplace(std::move(alias), type);
}

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second;
}

const ComponentType* ComponentRegistry::find(const std::type_info& cpp_type) const {
    auto it = by_cpp_type_.find(std::type_index(cpp_type));
    return it == by_cpp_type_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::types() const {
    std::vector<const ComponentType*> out;
    // An alias is an entry whose key differs from its type's own name, so a type with two aliases
    // has three entries here but is listed once.
    for (const auto& [name, type] : by_name_)
        if (type->name == name) out.push_back(type);
    return out;
}

const ClassFieldRegistry::Entry* ClassFieldRegistry::find(std::string_view name) const {
    for (const auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

ClassFieldRegistry::Value ClassFieldRegistry::read(const Entry& e) {
    return std::visit([](auto* p) { return Value{*p}; }, e.storage);
}

void ClassFieldRegistry::restore_all() const {
    for (const auto& e : entries_) {
        // T is the type of the variable pointed at, and the stored initial value has to hold that
        // same type: std::get throws std::bad_variant_access otherwise, leaving the later entries
        // unrestored.
        std::visit(
            [&](auto* p) {
                using T = std::remove_pointer_t<decltype(p)>;
                *p = std::get<T>(e.initial);
            },
            e.storage);
    }
}

}  // namespace platform
