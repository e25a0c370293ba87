#include <gtest/gtest.h>

#include <string>

#include "platform/core/shared_text.hpp"
#include "platform/core/ui_text.hpp"
#include "tests/support/fixture.hpp"

namespace {

using platform::SharedText;

TEST(SharedText, EqualTextsShareOneCopyAndEveryAssignmentTakesItsOwnValue) {
    const std::string built = std::string("sph") + "ere";
    SharedText a = "sphere", b(built), c;
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_TRUE(a == b);
    EXPECT_EQ(c.str(), "");
    c = "box";
    EXPECT_EQ(c.str(), "box");
    EXPECT_FALSE(c == a);
    c = built;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(&c.str(), &a.str());
    a = std::string_view("figure");
    EXPECT_EQ(a.str(), "figure");
    EXPECT_EQ(b.str(), "sphere");  // the others keep theirs
    const std::string& as_text = b;
    EXPECT_EQ(as_text, "sphere");
}

TEST(SharedText, AVisualShapeLoadsAndReadsBackAsText) {
    auto e = testing_support::make_engine();
    testing_support::open_scene_text(*e, R"({"objects":[
      {"name":"A","components":[{"type":"Visual","shape":"sphere"}]},
      {"name":"B","components":[{"type":"Visual"}]},
      {"name":"C","components":[{"type":"Visual","shape":"sphere"}]}]})");
    const auto* a = e->find_object("A")->get_component<platform::Visual>();
    const auto* b = e->find_object("B")->get_component<platform::Visual>();
    const auto* c = e->find_object("C")->get_component<platform::Visual>();
    EXPECT_EQ(a->shape.str(), "sphere");
    EXPECT_EQ(b->shape.str(), "box");
    EXPECT_EQ(&a->shape.str(), &c->shape.str());
    // The field list reads it as the text it is, as the state hash and the schema see it.
    const platform::FieldDesc* field = a->type().find_field("shape");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, platform::FieldKind::text);
    EXPECT_EQ(std::get<std::string>(field->read(*a)), "sphere");
    EXPECT_EQ(std::get<std::string>(field->read(*b)), "box");
}

}  // namespace
