/*
 * Checks the table that maps clip names to poses, first on its own and then through the scene
 * collector. Parsing broken JSON must give an error with the file and the entry in it, and the
 * shipped table must accept the shipped scenes. The remaining tests open a scene, which must
 * succeed, and then call collect, where an unmapped clip or an animator without a table has to be
 * refused. Each refusal is caught as text and searched for the expected words.
 */
#include "render/poses.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/load_error.hpp"
#include "render/scene_draw.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::make_engine;
using testing_support::open_scene_text;

// Runs f and returns the message of the SceneError it throws. An exception of another type is not
// caught here, so it fails the calling test instead of passing for a refusal.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const platform::SceneError& e) {
        return e.what();
    }
    // None of the expected fragments occurs in this text, so a call that wrongly succeeds fails
    // the search and prints these words.
    return "(no error)";
}

TEST(PoseTable, BrokenTablesNameTheFileAndTheEntry) {
    // Each row pairs a table with a fragment of its error, not the whole message. Most rows break
    // a single rule and keep the rest valid, so the fragment shows which check answered.
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {R"([])", "p.json: the pose table must be a JSON object"},
        {R"({"clips":{},"running":"r","aiming":"a","walk":1})", "p.json: unknown key \"walk\""},
        {R"({"running":"r","aiming":"a"})", "p.json: \"clips\" must map clip names to poses"},
        {R"({"clips":{"jog":"trot"},"running":"r","aiming":"a"})",
         "p.json: \"clips\": \"jog\": unknown pose \"trot\" (poses: idle, run, roll, death)"},
        {R"({"clips":{"jog":1},"running":"r","aiming":"a"})", "\"jog\": unknown pose 1"},
        {R"({"clips":{"":"idle"},"running":"r","aiming":"a"})", "a clip name cannot be empty"},
        {R"({"clips":{},"aiming":"a"})", "p.json: \"running\" must name the animator flag"},
        {R"({"clips":{},"running":"r","aiming":""})", "p.json: \"aiming\" must name the animator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // The second argument of parse is just the name to report; no such file is read here.
        const std::string message =
            error_of([&] { PoseTable::parse(json::parse(c.table), "p.json"); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(PoseTable, TheGamesTableCoversEveryClipAndAnimatorOfEveryShippedScene) {
    const fs::path file = testing_support::assets_dir() / "settings" / "poses.json";
    const PoseTable poses = PoseTable::load(file);
    for (const auto& entry : fs::directory_iterator(testing_support::assets_dir() / "scenes")) {
        SCOPED_TRACE(entry.path().string());
        auto e = make_engine(testing_support::assets_dir());
        e->open_scene_file(entry.path());
        // The scene is only opened, not stepped or drawn, so this covers what check_scene can find
        // from its loaded state.
        EXPECT_NO_THROW(poses.check_scene(*e));
    }
    EXPECT_EQ(poses.pose_of("infantry_combat_run"), Pose::run);
    // An unknown clip gives an empty optional from pose_of; turning that into an error is left to
    // check_scene and the collector.
    EXPECT_EQ(poses.pose_of("no_such_clip"), std::nullopt);
}

// A renamed clip, or a scene's animator without the table's flags, stops the drawing of the
// scene it is in as that scene starts to be drawn, naming the table, the scene and the object.
TEST(PoseTable, ASceneWithAClipTheTableLacksIsRefusedWhenItIsFirstDrawn) {
    // The path that the message must contain, followed by a colon, so that the reader knows which
    // table to edit.
    const std::string table =
        (testing_support::fixtures_dir() / "inline" / "settings" / "poses.json").string();
    const struct {
        const char* objects;
        const char* message;
    } cases[] = {
        {R"({"name":"S","components":[{"type":"AnimationPlayer","clips":["infantry_combat_idle","combat_run"]}]})",
         "no pose for clip \"combat_run\": add it to \"clips\" with one of idle, run, roll, death "
         "(scene test scene, object \"S\", component AnimationPlayer)"},
        {R"({"name":"S","components":[{"type":"AnimationPlayer","initial":"idle_A"}]})",
         "no pose for clip \"idle_A\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        auto e = make_engine();
        // Opening stays outside error_of: a SceneError thrown here would fail the test, which
        // proves that the refusal comes from collect and not from loading.
        open_scene_text(*e, std::string(R"({"title":"test scene","objects":[)") + c.objects + "]}");
        SceneCollector collector;
        SceneDraw draw;
        const std::string message = error_of([&] { collector.collect(*e, draw); });
        EXPECT_NE(message.find(table + ": "), std::string::npos) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // A template the scene can spawn counts too.
    auto e = make_engine();
    // The object list is empty, so the clip can only be found by looking through the templates.
    open_scene_text(*e, R"({"title":"t","templates":[{"name":"Grunt","components":[
        {"type":"AnimationPlayer","clips":["salute"]}]}],"objects":[]})");
    SceneCollector collector;
    SceneDraw draw;
    const std::string message = error_of([&] { collector.collect(*e, draw); });
    EXPECT_NE(
        message.find("no pose for clip \"salute\": add it to \"clips\" with one of idle, run, "
                     "roll, death (template \"Grunt\" in test scene, object \"Grunt\""),
        std::string::npos)
        << message;
}

TEST(PoseTable, AFolderWithoutTheTableDrawsFiguresOnlyWithoutClipsOrAnimators) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const fs::path folder =
        fs::temp_directory_path() / ("trinchera-poses-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto e = make_engine(folder);
    SceneCollector collector;
    SceneDraw draw;
    open_scene_text(
        *e, R"({"objects":[{"name":"Crate","components":[{"type":"Visual","shape":"box"}]}]})");
    EXPECT_NO_THROW(collector.collect(*e, draw));
    // The same engine and collector go on to a second scene, so the earlier success must not be
    // remembered: the check has to run again for the new scene.
    open_scene_text(*e, R"({"objects":[{"name":"Grunt","components":[{"type":"Animator"}]}]})");
    const std::string message = error_of([&] { collector.collect(*e, draw); });
    EXPECT_NE(
        message.find((folder / "settings" / "poses.json").string() + " (the file is missing): an "
                                                                     "animator needs the table's"),
        std::string::npos)
        << message;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace render
