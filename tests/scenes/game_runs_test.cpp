// The real program, run as a player would run it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/fixture.hpp"

using namespace testing_support;
using nlohmann::json;

namespace {

std::vector<json> trace_lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] == '{') out.push_back(json::parse(line));
    return out;
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(GameRuns, AutoplayWinsTheGameFromTheStartMenu) {
    const auto r = run_program({"--headless", "--autoplay", "--frames", "20000"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A line per scene on the way: the menus, level 1 and the game-over menu.
    for (const char* step : {"scene 0 \"", "scene 1 \"", "scene 2 \"", "scene 8 \""})
        EXPECT_NE(r.out.find(std::string("autoplay: ") + step), std::string::npos) << step << "\n"
                                                                                   << r.out;
    EXPECT_NE(r.out.find("autoplay: result: won; game time "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; shots fired "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; enemies down "), std::string::npos) << r.out;
    // It leaves through "Salir".
    EXPECT_NE(r.out.find("ended in scene 8"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the game quit"), std::string::npos) << r.out;
}

TEST(GameRuns, AutoplayWinsEveryLevelFromTheLevelMenu) {
    // All five in release; the first and the last under the sanitizers.
    const std::vector<int> levels =
        kSanitizedBuild ? std::vector<int>{1, 5} : std::vector<int>{1, 2, 3, 4, 5};
    for (const int level : levels) {
        SCOPED_TRACE(level);
        const auto r = run_program(
            {"--headless", "--autoplay", "--level", std::to_string(level), "--frames", "20000"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const std::string scene = "scene " + std::to_string(level == 1 ? 2 : level + 2) + " \"";
        EXPECT_NE(r.out.find("autoplay: " + scene), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("autoplay: result: won; game time "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("attempt 2"), std::string::npos) << "not won at the first attempt\n"
                                                              << r.out;
        EXPECT_NE(r.out.find("; shots fired "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("; enemies down "), std::string::npos) << r.out;
    }
}

TEST(GameRuns, AutoplayClearsTheTurretRange) {
    // Dummies on the ground, in the air and up a stand: shot standing, jumping, from a step.
    const auto r = run_program({"--headless", "--autoplay", "--scene", "3", "--frames", "8000"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("autoplay: result: won; game time "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("; enemies down 8"), std::string::npos) << r.out;
}

TEST(GameRuns, AutoplayPlaysTheSameGameEveryTime) {
    const std::vector<std::string> args = {"--headless", "--autoplay", "--frames",
                                           "1500",       "--trace",    "-"};
    const auto first = run_program(args);
    const auto second = run_program(args);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_GT(first.out.size(), 100000u);
    EXPECT_TRUE(first.out == second.out) << "the two traces differ";
    EXPECT_EQ(first.err, second.err);
}

TEST(GameRuns, FallingIntoAPitLosesAndReturnsToTheLevelMenuASecondLater) {
    // Walk on from the start without jumping: level 1's pit lies a few steps ahead.
    TempFile input(R"({"frame":1,"stick":"LeftThumbStick","x":1,"y":0})"
                   "\n",
                   ".jsonl");
    const auto r = run_program(
        {"--headless", "--scene", "2", "--frames", "400", "--input", input.path(), "--trace", "-"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto frames = trace_lines(r.out);
    ASSERT_FALSE(frames.empty());
    std::optional<std::size_t> lost, loaded;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const json& f = frames[i];
        if (!lost && f["state"]["girasoldier.perdio"] == true) lost = i;
        if (lost && !loaded && f["scene"] == 1) loaded = i;
    }
    ASSERT_TRUE(lost) << "the soldier never lost";
    ASSERT_TRUE(loaded) << "the level menu never came";
    // He fell: below the ground, having touched the pit's floor.
    bool below = false;
    for (const auto& o : frames[*lost]["objects"])
        if (o["name"] == "Soldado") below = o["position"][1].get<double>() < -0.5;
    EXPECT_TRUE(below);
    // Loaded in the frame after the win/loss second has run out.
    const double seconds = static_cast<double>(*loaded - *lost) / 60.0;
    EXPECT_GE(seconds, 1.0);
    EXPECT_LE(seconds, 1.0 + 2.5 / 60.0);
}

TEST(GameRuns, StartMenuOpensTheGamesPrivacyPage) {
    TempFile input(R"({"frame":2,"click":"Privacy Policy"})"
                   "\n",
                   ".jsonl");
    const auto r =
        run_program({"--headless", "--frames", "3", "--input", input.path(), "--trace", "-"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const json settings = json::parse(slurp(assets_dir() / "settings" / "game.json"));
    const std::string url = settings.at("privacy_url");
    EXPECT_EQ(url.rfind("https://", 0), 0u);
    EXPECT_NE(r.out.find(R"({"type":"open_url","url":")" + url + "\"}"), std::string::npos)
        << r.out;
    // The page itself ships with the game, to be published at that address.
    const std::string page = slurp(assets_dir() / "privacy.html");
    EXPECT_NE(page.find("collects nothing"), std::string::npos);
}

// The game log carries the soldier's line only. Faults of the scene's data go to standard
// error, each once, naming the scene file and the object; in a level the log stays the
// soldier's, line for line.
TEST(GameRuns, TheGameLogIsTheSoldiersAndSceneFaultsGoToStandardErrorOnce) {
    TempFile scene(R"({"objects":[
        {"name":"Menu","components":[{"type":"inicio","url1":"file:///etc/passwd"}]},
        {"name":"Etiqueta","components":[{"type":"textnivel"}]}]})");
    TempFile input(R"({"frame":2,"click":"Privacy Policy"})"
                   "\n"
                   R"({"frame":4,"click":"Privacy Policy"})"
                   "\n",
                   ".jsonl");
    const auto menu = run_program({"--headless", "--scene", scene.path(), "--frames", "6",
                                   "--input", input.path(), "--log", "-"});
    ASSERT_EQ(menu.exit_code, 0) << menu.err;
    EXPECT_EQ(menu.out, "") << "no soldier, so nothing in the log";
    EXPECT_EQ(menu.err,
              "trinchera: " + scene.path() +
                  ": \"Etiqueta\": textnivel: the object has no UiText, the level label shows "
                  "nothing\ntrinchera: " +
                  scene.path() +
                  ": \"Menu\": refused to open \"file:///etc/passwd\": only http and https "
                  "addresses are opened\n");

    const auto level = run_program({"--headless", "--scene", "2", "--frames", "120", "--log", "-"});
    ASSERT_EQ(level.exit_code, 0) << level.err;
    std::istringstream lines(level.out);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_TRUE(line == "maquina1Falsemaquina2False") << line;
    }
    EXPECT_EQ(count, 120);
    EXPECT_EQ(level.err, "");
}

TEST(GameRuns, CommittedSchemaIsCurrent) {
    TempFile out("", ".json");
    const auto r = run_program({"--write-schema", out.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string written = slurp(out.path());
    const std::string committed = slurp(assets_dir() / "schema" / "scene.schema.json");
    EXPECT_TRUE(written == committed)
        << "assets/schema/scene.schema.json is stale: rewrite it with "
           "trinchera --write-schema assets/schema/scene.schema.json";
    // Every component type the loader knows is in it, with its fields.
    const json schema = json::parse(written);
    const auto& defs = schema["$defs"];
    for (const char* type : {"girasoldier", "inicio", "movecamera", "TouchControls", "Collider"})
        EXPECT_TRUE(defs.contains(std::string("component.") + type)) << type;
    EXPECT_TRUE(defs["component.inicio"]["properties"].contains("url1"));
    // Fields of a few names list them; custom fields say what they take; what a component keeps
    // as it runs is not for scenes.
    EXPECT_EQ(defs["component.Visual"]["properties"]["shape"]["enum"],
              json({"box", "sphere", "capsule", "cylinder", "cone", "plane", "figure"}));
    EXPECT_EQ(defs["component.Collider"]["properties"]["shape"]["enum"],
              json({"box", "sphere", "capsule"}));
    EXPECT_EQ(defs["component.UiText"]["properties"]["anchor"]["enum"].size(), 7u);
    EXPECT_EQ(defs["component.CharacterMover"]["properties"]["blocking_layers"]["type"], "array");
    EXPECT_EQ(defs["component.TouchControls"]["properties"]["controls"]["items"]["properties"]
                  ["kind"]["enum"],
              json({"thumbstick", "button"}));
    EXPECT_FALSE(defs["component.ProjectileEffect"]["properties"].contains("age"));
    EXPECT_FALSE(defs["component.enemy1"]["properties"].contains("tiempopoder"));
}

TEST(GameRuns, SchemaFileThatCannotBeWrittenIsAnError) {
    const auto r = run_program({"--write-schema", "/nonexistent-folder/schema.json"});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("/nonexistent-folder/schema.json"), std::string::npos) << r.err;
}
