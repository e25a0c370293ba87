#pragma once
// Checks that a script class is registered under its own name with its scene fields (the
// fields it keeps as it runs are listed after them, and no scene sets those).
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "tests/support/fixture.hpp"

namespace game_tests {

struct Registered {
    const char* name;
    const std::type_info& type;
    std::vector<std::string> fields;  // in declaration order
};

inline void expect_registered(const Registered& c) {
    const platform::ComponentType* t = testing_support::registry().find(c.name);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(*t->cpp_type, c.type) << c.name;
    std::vector<std::string> fields;
    for (const auto& f : t->fields)
        if (!f.runtime) fields.push_back(f.name);
    EXPECT_EQ(fields, c.fields) << c.name;
}

}  // namespace game_tests
