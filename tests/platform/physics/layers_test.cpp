/*
 * Checks the table that decides which collision layers touch, first by parsing tables directly,
 * then by building an engine over a settings folder. Failures are turned into text, so the tests
 * can look for the file and key in the message. The engine tests write their settings before
 * calling make_engine, because that call is where a missing or broken table is reported. When it
 * succeeds, they query the engine's CollisionWorld by layer name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/scene_file.hpp"
#include "platform/physics/physics.hpp"
#include "tests/support/fixture.hpp"

using nlohmann::json;
using platform::CollisionWorld;
using platform::LayerTable;
using platform::SceneError;
namespace fs = std::filesystem;

namespace {

// Runs `f` and returns the message of the SceneError it throws. Any other exception type passes
// through and fails the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const SceneError& e) {
        return e.what();
    }
    // None of the expected fragments occurs in this text, so a call that wrongly succeeds fails
    // the search and shows up in the output.
    return "(no error)";
}

// The game's own table: who touches whom, and who does not.
TEST(LayerTable, TheGameTableSaysWhichLayersTouch) {
    // This reads the real settings file, so changing one of the pairs below in the game's table
    // means changing it here too.
    const fs::path file = testing_support::assets_dir() / "settings" / "physics.json";
    const LayerTable t = LayerTable::parse(
        platform::parse_json_text(platform::read_text_file(file), file.string()), file.string());
    struct Pair {
        const char* a;
        const char* b;
        bool touch;
    };
    const Pair pairs[] = {
        {"player", "ground", true},           {"player", "enemy_shot", true},
        {"player", "pickup", true},           {"player", "trigger", true},
        {"player", "barrier", true},          {"player", "default", true},
        {"enemy", "player_shot", true},       {"player_shot", "ground", true},
        {"player_shot", "default", true},     {"player_shot", "barrier", true},
        {"enemy_shot", "ground", true},       {"enemy_shot", "default", true},
        {"player_shot", "enemy_shot", false}, {"player_shot", "player_shot", false},
        {"enemy_shot", "enemy_shot", false},  {"pickup", "enemy", false},
        {"player", "player_shot", false},     {"enemy", "enemy_shot", false},
        {"enemy", "ground", false},           {"ground", "ground", false},
        {"player", "enemy", false},           {"player_shot", "pickup", false},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.a) + " / " + p.b);
        // An unknown name has index -1. Stopping here keeps a negative index from reaching
        // touch().
        ASSERT_GE(t.index(p.a), 0);
        ASSERT_GE(t.index(p.b), 0);
        EXPECT_EQ(t.touch(t.index(p.a), t.index(p.b)), p.touch);
        // The relation must hold in both directions, whichever layer's list names the other.
        EXPECT_EQ(t.touch(t.index(p.b), t.index(p.a)), p.touch);
    }
}

TEST(LayerTable, OneSideListingThePairIsEnough) {
    // Only "a" names "b", yet both directions must touch. A layer touches itself only if it lists
    // itself, as "c" does and "a" does not.
    const LayerTable t = LayerTable::parse(
        json::parse(R"({"layers":["a","b","c"],"touch":{"a":["b"],"c":["c"]}})"), "t.json");
    EXPECT_TRUE(t.touch(t.index("a"), t.index("b")));
    EXPECT_TRUE(t.touch(t.index("b"), t.index("a")));
    EXPECT_TRUE(t.touch(t.index("c"), t.index("c")));
    EXPECT_FALSE(t.touch(t.index("a"), t.index("a")));
    EXPECT_FALSE(t.touch(t.index("a"), t.index("c")));
    EXPECT_EQ(t.index("d"), -1);
}

TEST(LayerTable, BrokenTablesAreErrorsNamingTheFileAndTheKey) {
    // Each table is valid JSON, so the error has to come from LayerTable::parse and not from the
    // JSON parser. `message` is a fragment searched for within the full text, which is why the
    // last case can leave out the file and key.
    const struct {
        const char* table;
        const char* message;
    } cases[] = {
        {R"([])", "t.json: the layer table must be a JSON object"},
        {R"({"touch":{}})", "t.json: \"layers\" must be a non-empty list"},
        {R"({"layers":[]})", "t.json: \"layers\" must be a non-empty list"},
        {R"({"layers":["a",""]})", "t.json: \"layers\": every layer name must be a non-empty text"},
        {R"({"layers":["a","a"]})", "t.json: \"layers\": layer \"a\" is listed twice"},
        {R"({"layers":["a"],"touches":{}})", "t.json: unknown key \"touches\""},
        {R"({"layers":["a"],"touch":["a"]})", "t.json: \"touch\" must map layer names"},
        {R"({"layers":["a"],"touch":{"b":["a"]}})",
         "t.json: \"touch\": \"b\": unknown layer \"b\" (layers: a)"},
        {R"({"layers":["a","b"],"touch":{"a":["c"]}})",
         "t.json: \"touch\": \"a\": unknown layer \"c\" (layers: a, b)"},
        {R"({"layers":["a"],"touch":{"a":"a"}})", "t.json: \"touch\": \"a\" must be a list"},
        {R"({"layers":["a"],"touch":{"a":["a","a"]}})", "layer \"a\" is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string message =
            error_of([&] { LayerTable::parse(json::parse(c.table), "t.json"); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    json many = {{"layers", json::array()}};
    // One layer more than the limit of 32. The names l0 to l32 all differ, so the duplicate check
    // cannot be what rejects the table.
    for (int i = 0; i < 33; ++i) {
        std::string name = std::to_string(i);  // not "l" + ...: a false warning of g++ 12
        many["layers"].push_back(name.insert(0, 1, 'l'));
    }
    EXPECT_NE(error_of([&] { LayerTable::parse(many, "t.json"); }).find("at most 32"),
              std::string::npos);
}

// A temporary assets folder, removed again at the end.
class TempAssets {
  public:
    TempAssets() {
        static int counter = 0;
        // The process id keeps test processes running at the same time apart, and the counter
        // separates folders made within one process.
        dir_ = fs::temp_directory_path() / ("trinchera-physics-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    ~TempAssets() { fs::remove_all(dir_); }
    void write(const std::string& relative, const std::string& text) {
        // Opening an output stream does not create missing folders, so the parent has to exist
        // first.
        fs::create_directories((dir_ / relative).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk when
        // write() returns. Writing the same path again replaces the old content.
        std::ofstream(dir_ / relative) << text;
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
};

TEST(InstallPhysics, ASettingsFolderMustHoldTheLayerTable) {
    TempAssets assets;
    // Writing another file creates the settings folder without a layer table. That is the error
    // case, while an assets folder with no settings at all is accepted.
    assets.write("settings/game.json", "{}");
    const std::string message = error_of([&] { testing_support::make_engine(assets.dir()); });
    const std::string file = (assets.dir() / "settings" / "physics.json").string();
    EXPECT_NE(message.find(file + ": the layer table is missing"), std::string::npos) << message;
}

TEST(InstallPhysics, AMalformedTableNamesTheFileAndWhere) {
    TempAssets assets;
    assets.write("settings/physics.json", "{\"layers\": [\"a\",\n  }");
    const std::string file = (assets.dir() / "settings" / "physics.json").string();
    const std::string message = error_of([&] { testing_support::make_engine(assets.dir()); });
    EXPECT_NE(message.find(file + ":2:"), std::string::npos) << message;

    // Overwrites the malformed table in place, so `file` still names the right path. This one
    // parses as JSON but refers to a layer that is not listed.
    assets.write("settings/physics.json", R"({"layers":["a"],"touch":{"a":["b"]}})");
    const std::string unknown = error_of([&] { testing_support::make_engine(assets.dir()); });
    EXPECT_NE(unknown.find(file + ": \"touch\": \"a\": unknown layer \"b\""), std::string::npos)
        << unknown;
}

TEST(InstallPhysics, TheTableOfTheSettingsFolderIsTheOneUsed) {
    TempAssets assets;
    assets.write("settings/physics.json",
                 R"({"layers":["solid","ghost"],"touch":{"solid":["solid"]}})");
    // Declared after `assets`, so the engine is destroyed before its folder is removed. `world`
    // points into the engine and is valid only while `e` lives.
    auto e = testing_support::make_engine(assets.dir());
    auto* world = e->system<CollisionWorld>();
    ASSERT_NE(world, nullptr);
    // The names keep the order of the file.
    EXPECT_EQ(world->layers().names(), (std::vector<std::string>{"solid", "ghost"}));
    EXPECT_TRUE(world->layers_touch("solid", "solid"));
    EXPECT_FALSE(world->layers_touch("ghost", "solid"));
    EXPECT_FALSE(world->layers_touch("ghost", "ghost"));
    // A name missing from the table touches nothing, and asking about it is not an error.
    EXPECT_FALSE(world->layers_touch("solid", "nothing"));
}

TEST(InstallPhysics, AnAssetsFolderWithoutSettingsHasEveryLayerTouching) {
    auto e = testing_support::make_engine();  // the empty fixture folder
    auto* world = e->system<CollisionWorld>();
    ASSERT_NE(world, nullptr);
    // The game's table says false for this pair and the next one, so a true answer shows that its
    // rules are not in use here.
    EXPECT_TRUE(world->layers_touch("ground", "ground"));
    EXPECT_TRUE(world->layers_touch("player_shot", "enemy_shot"));
    // Layer names are still known without a settings file, but that does not make every name a
    // layer, as the next check shows.
    EXPECT_TRUE(world->has_layer("barrier"));
    EXPECT_FALSE(world->has_layer("nothing"));
}

}  // namespace
