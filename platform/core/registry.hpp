#pragma once
// Component types by scene name, and the class-wide fields that scripts share.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "platform/core/fields.hpp"

namespace platform {

struct ComponentType {
    std::string name;
    const std::type_info* cpp_type = nullptr;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldDesc> fields;
    bool has_gui = true;       // takes part in the GUI pass
    bool has_update = true;    // takes part in the update pass
    bool visual_only = false;  // read by the renderers only: left out of the state hash
    UpdatePhase update_phase = UpdatePhase::normal;

    const FieldDesc* find_field(std::string_view field_name) const;
};

class ComponentRegistry {
  public:
    template <class T>
    void add(std::string name) {
        auto type = std::make_unique<ComponentType>();
        type->name = name;
        type->cpp_type = &typeid(T);
        type->create = [] { return std::make_unique<T>(); };
        // A type that inherits on_gui unchanged names it as Component's own member.
        type->has_gui = !std::is_same_v<decltype(&T::on_gui), void (Component::*)()>;
        type->has_update = !std::is_same_v<decltype(&T::on_update), void (Component::*)()>;
        if constexpr (requires { T::visual_only; }) type->visual_only = T::visual_only;
        if constexpr (requires { T::update_phase; }) type->update_phase = T::update_phase;
        if constexpr (requires(FieldList<T> & f) { T::describe(f); }) {
            FieldList<T> list(type->fields);
            T::describe(list);
        }
        insert(std::move(type));
    }
    // A renamed type keeps loading under its old name.
    void add_alias(std::string alias, std::string_view existing);

    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(const std::type_info& cpp_type) const;
    // Every type in name order (aliases not repeated).
    std::vector<const ComponentType*> types() const;

  private:
    void insert(std::unique_ptr<ComponentType> type);
    std::vector<std::unique_ptr<ComponentType>> owned_;
    std::map<std::string, const ComponentType*, std::less<>> by_name_;
    std::map<std::type_index, const ComponentType*> by_cpp_type_;
};

// Class-wide fields ("class.field"), in the order they were described. Each entry keeps the
// value the field had when it was added, which restore_all() writes back.
class ClassFieldRegistry {
  public:
    using Value = std::variant<bool, std::int32_t, float, std::string>;
    using Storage = std::variant<bool*, std::int32_t*, float*, std::string*>;
    struct Entry {
        std::string name;
        Storage storage;
        Value initial;
    };

    void add(std::string name, bool& field) { push(std::move(name), &field, field); }
    void add(std::string name, std::int32_t& field) { push(std::move(name), &field, field); }
    void add(std::string name, float& field) { push(std::move(name), &field, field); }
    void add(std::string name, std::string& field) { push(std::move(name), &field, field); }

    const std::vector<Entry>& entries() const { return entries_; }
    const Entry* find(std::string_view name) const;
    static Value read(const Entry& e);
    void restore_all() const;

  private:
    template <class P, class V>
    void push(std::string name, P* p, const V& v) {
        entries_.push_back(Entry{std::move(name), Storage{p}, Value{v}});
    }
    std::vector<Entry> entries_;
};

}  // namespace platform
