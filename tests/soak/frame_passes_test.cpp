// The frame's start and GUI passes visit only the components that still need starting and
// those that draw: objects that come and go by the thousand over a long run are never
// visited twice, and never after they are released.
#include <gtest/gtest.h>

#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;

namespace {

std::vector<std::string> calls_of_frame(platform::Engine& engine) {
    probe_calls().clear();
    engine.step_frame();
    return probe_calls();
}

}  // namespace

TEST(FramePasses, AComponentStartsInTheFirstFrameItsObjectIsActive) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Hidden","active":false,"components":[{"type":"LifecycleProbe","tag":"h"}]},
      {"name":"Shown","components":[{"type":"LifecycleProbe","tag":"s"}]}]})");
    EXPECT_EQ(calls_of_frame(*e), (std::vector<std::string>{"s:start", "s:update", "s:gui"}));
    EXPECT_EQ(calls_of_frame(*e), (std::vector<std::string>{"s:update", "s:gui"}));
    e->find_object("Hidden")->set_active(true);
    // Started before any update, then updated and drawn in object order.
    EXPECT_EQ(calls_of_frame(*e),
              (std::vector<std::string>{"h:start", "h:update", "s:update", "h:gui", "s:gui"}));
    EXPECT_EQ(calls_of_frame(*e),
              (std::vector<std::string>{"h:update", "s:update", "h:gui", "s:gui"}));
}

TEST(FramePasses, ASpawnedObjectIsDrawnAtOnceAndStartsNextFrame) {
    auto e = make_engine();
    open_scene_text(
        *e, R"({"templates":[{"name":"Clone","components":[{"type":"LifecycleProbe","tag":"c"}]}],
      "objects":[{"name":"Spawner","components":[{"type":"LifecycleProbe","tag":"p","spawn":"Clone"}]}]})");
    EXPECT_EQ(calls_of_frame(*e), (std::vector<std::string>{"p:start", "p:update", "c:create",
                                                            "c:enable", "p:gui", "c:gui"}));
    EXPECT_EQ(calls_of_frame(*e),
              (std::vector<std::string>{"c:start", "p:update", "c:update", "p:gui", "c:gui"}));
}

TEST(FramePasses, ObjectsRemovedBeforeTheirFirstFrameNeverStart) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Gone","components":[{"type":"LifecycleProbe","tag":"g"}]},
      {"name":"Gone later","active":false,"components":[{"type":"LifecycleProbe","tag":"l"}]},
      {"name":"Kept","components":[{"type":"LifecycleProbe","tag":"k"}]}]})");
    e->remove(*e->find_object("Gone"));
    EXPECT_EQ(calls_of_frame(*e), (std::vector<std::string>{"k:start", "k:update", "k:gui"}));
    // Released while still waiting to start (it was never active): nothing reaches it after.
    e->remove(*e->find_object("Gone later"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(calls_of_frame(*e), (std::vector<std::string>{"k:update", "k:gui"}));
    EXPECT_EQ(e->objects().size(), 1u);
}

TEST(FramePasses, OnlyTypesThatDrawTakePartInTheGuiPass) {
    EXPECT_TRUE(registry().find("LifecycleProbe")->has_gui);
    EXPECT_FALSE(registry().find("FieldProbe")->has_gui);
    EXPECT_FALSE(registry().find("Collider")->has_gui);
    EXPECT_TRUE(registry().find("inicio")->has_gui);
}
