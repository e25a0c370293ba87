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

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const SceneError& e) {
        return e.what();
    }
    return "(no error)";
}

// The game's own table: who touches whom, and who does not.
TEST(LayerTable, TheGameTableSaysWhichLayersTouch) {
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
        ASSERT_GE(t.index(p.a), 0);
        ASSERT_GE(t.index(p.b), 0);
        EXPECT_EQ(t.touch(t.index(p.a), t.index(p.b)), p.touch);
        EXPECT_EQ(t.touch(t.index(p.b), t.index(p.a)), p.touch);
    }
}

TEST(LayerTable, OneSideListingThePairIsEnough) {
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
        {R"({"layers":["a"],"defaults":[]})", "t.json: \"defaults\" must map component types"},
        {R"({"layers":["a"],"defaults":{"Visual":{"layer":"a"}}})",
         "t.json: \"defaults\": \"Visual\": unknown component type"},
        {R"({"layers":["a"],"defaults":{"Collider":"a"}})",
         "t.json: \"defaults\": \"Collider\" must map fields to layers"},
        {R"({"layers":["a"],"defaults":{"Collider":{"blocking_layers":["a"]}}})",
         "t.json: \"defaults\": \"Collider\": \"blocking_layers\": unknown field (expected layer)"},
        // A layer renamed in "layers" and not in "defaults" stops the game at start-up.
        {R"({"layers":["soldier"],"defaults":{"CharacterMover":{"layer":"player"}}})",
         "t.json: \"defaults\": \"CharacterMover\": \"layer\": unknown layer \"player\" "
         "(layers: soldier)"},
        {R"({"layers":["a"],"defaults":{"CharacterMover":{"layer":3}}})",
         "\"layer\": expected a layer name, got 3"},
        {R"({"layers":["a"],"defaults":{"CharacterMover":{"blocking_layers":"a"}}})",
         "\"blocking_layers\": expected a list of layer names"},
        {R"({"layers":["a"],"defaults":{"CharacterMover":{"blocking_layers":["a","b"]}}})",
         "\"blocking_layers\": unknown layer \"b\" (layers: a)"},
        {R"({"layers":["a"],"defaults":{"CharacterMover":{"blocking_layers":["a","a"]}}})",
         "\"blocking_layers\": layer \"a\" is listed twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string message =
            error_of([&] { LayerTable::parse(json::parse(c.table), "t.json"); });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    json many = {{"layers", json::array()}};
    for (int i = 0; i < 33; ++i) {
        std::string name = std::to_string(i);  // not "l" + ...: a false warning of g++ 12
        many["layers"].push_back(name.insert(0, 1, 'l'));
    }
    EXPECT_NE(error_of([&] { LayerTable::parse(many, "t.json"); }).find("at most 32"),
              std::string::npos);
}

// What opening a scene of one object with `component` on it says.
std::string load_fault(platform::Engine& e, const std::string& component) {
    return error_of([&] {
        testing_support::open_scene_text(
            e, R"({"objects":[{"name":"Thing","components":[)" + component + "]}]}");
    });
}

// A temporary assets folder, removed again at the end.
class TempAssets {
  public:
    TempAssets() {
        static int counter = 0;
        dir_ = fs::temp_directory_path() / ("trinchera-physics-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    ~TempAssets() { fs::remove_all(dir_); }
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir_ / relative).parent_path());
        std::ofstream(dir_ / relative) << text;
    }
    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
};

TEST(InstallPhysics, ASettingsFolderMustHoldTheLayerTable) {
    TempAssets assets;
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

    assets.write("settings/physics.json", R"({"layers":["a"],"touch":{"a":["b"]}})");
    const std::string unknown = error_of([&] { testing_support::make_engine(assets.dir()); });
    EXPECT_NE(unknown.find(file + ": \"touch\": \"a\": unknown layer \"b\""), std::string::npos)
        << unknown;
}

TEST(InstallPhysics, TheTableOfTheSettingsFolderIsTheOneUsed) {
    TempAssets assets;
    assets.write("settings/physics.json",
                 R"({"layers":["solid","ghost"],"touch":{"solid":["solid"]}})");
    auto e = testing_support::make_engine(assets.dir());
    auto* world = e->system<CollisionWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->layers().names(), (std::vector<std::string>{"solid", "ghost"}));
    EXPECT_TRUE(world->layers_touch("solid", "solid"));
    EXPECT_FALSE(world->layers_touch("ghost", "solid"));
    EXPECT_FALSE(world->layers_touch("ghost", "ghost"));
    EXPECT_FALSE(world->layers_touch("solid", "nothing"));
}

TEST(InstallPhysics, AnAssetsFolderWithoutALayerTableRefusesEveryLayerAndSaysWhere) {
    const fs::path folder = testing_support::fixtures_dir() / "empty";
    auto e = testing_support::make_engine(folder);
    ASSERT_NE(e->system<CollisionWorld>(), nullptr);
    EXPECT_TRUE(e->system<CollisionWorld>()->layers().names().empty());
    // Scenes without colliders are fine there.
    testing_support::open_scene_text(*e, R"({"objects":[{"name":"Sign"}]})");
    const std::string table = (folder / "settings" / "physics.json").string();
    const struct {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"type":"Collider","layer":"ground"})",
         "component Collider, field \"layer\": unknown layer \"ground\": this assets folder has "
         "no layer table ("},
        {R"({"type":"Collider"})",
         "component Collider, field \"layer\": no layer given, and this assets folder has no "
         "layer table ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string message = load_fault(*e, c.component);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find(table), std::string::npos) << message;
    }
}

// The layers a collider or mover gets when its scene names none come from the table, and a
// table without them refuses such a scene when it loads.
TEST(LayerDefaults, ComponentsWithoutALayerTakeTheTablesDefaults) {
    TempAssets assets;
    assets.write("settings/physics.json", R"({"layers":["solid","ghost","walker"],
        "defaults":{"Collider":{"layer":"ghost"},
                    "CharacterMover":{"layer":"walker","blocking_layers":["solid","ghost"]}}})");
    auto e = testing_support::make_engine(assets.dir());
    testing_support::open_scene_text(*e, R"({"objects":[
        {"name":"Crate","components":[{"type":"Collider"}]},
        {"name":"Walker","components":[{"type":"CharacterMover"}]},
        {"name":"Own","components":[{"type":"Collider","layer":"solid"},
                                    {"type":"CharacterMover","layer":"solid","blocking_layers":[]}]}]})");
    auto field = [&](const char* object, const auto* component, const char* name) {
        for (const auto& f : component->type().fields)
            if (f.name == name) return std::get<json>(f.read(*component));
        ADD_FAILURE() << object << " has no field " << name;
        return json();
    };
    const auto* crate = e->find_object("Crate")->get_component<platform::Collider>();
    EXPECT_EQ(crate->layer_name(), "ghost");
    const auto* walker = e->find_object("Walker")->get_component<platform::CharacterMover>();
    EXPECT_EQ(field("Walker", walker, "layer"), "walker");
    EXPECT_EQ(field("Walker", walker, "blocking_layers"), json({"solid", "ghost"}));
    EXPECT_EQ(walker->blocking_mask(), 0b011u);
    EXPECT_EQ(walker->layer_index(), 2);
    // What a scene gives wins over the defaults, an empty list too.
    const auto* own = e->find_object("Own")->get_component<platform::CharacterMover>();
    EXPECT_EQ(e->find_object("Own")->get_component<platform::Collider>()->layer_name(), "solid");
    EXPECT_EQ(own->layer_index(), 0);
    EXPECT_EQ(own->blocking_mask(), 0u);
}

TEST(LayerDefaults, ASceneNeedingADefaultTheTableLacksIsRefusedAtLoad) {
    TempAssets assets;
    assets.write("settings/physics.json",
                 R"({"layers":["solid"],"defaults":{"CharacterMover":{"layer":"solid"}}})");
    auto e = testing_support::make_engine(assets.dir());
    const std::string table = (assets.dir() / "settings" / "physics.json").string();
    const struct {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"type":"Collider"})", "component Collider, field \"layer\": no layer given"},
        {R"({"type":"CharacterMover"})",
         "component CharacterMover, field \"blocking_layers\": no layer given"},
        {R"({"type":"CharacterMover","layer":"solid"})",
         "component CharacterMover, field \"blocking_layers\": no layer given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string message = load_fault(*e, c.component);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_NE(message.find("the layer table (" + table + ") has no default"), std::string::npos)
            << message;
    }
    // With the list given, the table's default layer does.
    testing_support::open_scene_text(
        *e,
        R"({"objects":[{"name":"W","components":[{"type":"CharacterMover","blocking_layers":["solid"]}]}]})");
    EXPECT_EQ(e->find_object("W")->get_component<platform::CharacterMover>()->layer_index(), 0);
}

}  // namespace
