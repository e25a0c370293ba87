// The pause through the headless runner: every way in and out of it, with the trace showing
// no logic frame while paused and the same hashes after; the overlay's "Menú"; and the menus'
// focus for the keyboard and gamepad.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "backends/headless/input_script.hpp"
#include "game/player/girasoldier.hpp"
#include "platform/core/screen_units.hpp"
#include "platform/touch/touch_controls.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using headless::InputScript;
using headless::InputScriptError;
using nlohmann::json;

namespace {

constexpr int kLevel = 2;  // level 1's build index

struct Played {
    std::vector<json> frames;  // the logic frames' trace lines
    std::vector<json> paused;  // the paused refreshes' trace lines
    headless::RunResult result;
    int scene = -1;
    bool quit = false;
    bool settings = false;  // the controls' settings screen is open
};

Played play(const std::string& script, std::uint64_t frames, int scene = kLevel,
            const std::function<void()>& before = {}) {
    auto engine = make_engine(assets_dir());
    engine->open_scene(scene);
    if (before) before();
    std::ostringstream trace;
    headless::HeadlessRunner runner(*engine, InputScript::parse(script, "script"), &trace);
    Played out;
    out.result = runner.run(frames);
    out.scene = engine->scene_index();
    out.quit = engine->quit_requested();
    out.settings = runner.shell().settings_open();
    std::istringstream lines(trace.str());
    for (std::string line; std::getline(lines, line);) {
        json j = json::parse(line);
        (j.contains("paused_after") ? out.paused : out.frames).push_back(std::move(j));
    }
    return out;
}

// The program plays `script` for `frames` frames, recording its input, then replays the
// recording: the recorded lines, both runs, and the logic frames' hashes of each (the played
// trace's paused refreshes left out).
struct RecordedRun {
    ProcessResult played, replayed;
    std::vector<std::string> recorded, played_hashes, replayed_hashes;
};

RecordedRun record_and_replay(const std::string& script, int frames) {
    TempFile input(script, ".jsonl"), recording("", ".jsonl"), played("", ".jsonl"),
        replayed("", ".jsonl");
    const std::string assets = assets_dir().string();
    const std::string count = std::to_string(frames);
    RecordedRun out;
    out.played =
        run_program({"--headless", "--assets", assets, "--scene", "2", "--frames", count, "--input",
                     input.path(), "--record", recording.path(), "--trace", played.path()});
    out.recorded = read_lines(recording.path());
    out.replayed = run_program({"--headless", "--assets", assets, "--scene", "2", "--frames", count,
                                "--input", recording.path(), "--trace", replayed.path()});
    for (const auto& l : read_lines(played.path()))
        if (l.find("paused_after") == std::string::npos)
            out.played_hashes.push_back(json::parse(l)["hash"]);
    for (const auto& l : read_lines(replayed.path()))
        out.replayed_hashes.push_back(json::parse(l)["hash"]);
    return out;
}

std::string at(int frame, const std::string& body) {
    return "{\"frame\":" + std::to_string(frame) + "," + body + "}\n";
}

// The soldier runs right and jumps, then stands: a game in which every frame differs.
std::string some_play() {
    return at(5, "\"stick\":\"LeftThumbStick\",\"x\":1,\"y\":0") +
           at(20, "\"button\":\"ButtonA\",\"held\":true") +
           at(24, "\"button\":\"ButtonA\",\"held\":false") +
           at(40, "\"stick\":\"LeftThumbStick\",\"release\":true");
}

// Screen centres on a 1280 x 720 screen: the pause button, the overlay's first two buttons.
const std::string kOnPauseButton = "\"x\":40,\"y\":40";
const std::string kOnContinue = "\"x\":640,\"y\":259";
const std::string kOnMenu = "\"x\":640,\"y\":360";

}  // namespace

TEST(Pause, EveryWayInAndOutStopsTheLogicAndTheGameGoesOnAsIfNeverPaused) {
    const Played plain = play(some_play(), 90);
    ASSERT_EQ(plain.frames.size(), 90u);
    ASSERT_NE(plain.frames[30]["hash"], plain.frames[70]["hash"])
        << "the soldier should have moved";

    struct Way {
        const char* name;
        std::vector<std::string> in, out;
    };
    const Way ways[] = {
        {"Escape and Escape", {"\"nav\":\"back\""}, {"\"nav\":\"back\""}},
        {"P and P", {"\"nav\":\"pause\""}, {"\"nav\":\"pause\""}},
        {"Start, then Enter on Continuar", {"\"nav\":\"pause\""}, {"\"nav\":\"press\""}},
        {"focus lost, then moved to Menú and back to Continuar",
         {"\"focus\":\"lost\""},
         {"\"nav\":\"down\"", "\"nav\":\"up\"", "\"nav\":\"press\""}},
        {"the pause button, then a tap on Continuar",
         {"\"pointer\":7,\"phase\":\"down\"," + kOnPauseButton,
          "\"pointer\":7,\"phase\":\"up\"," + kOnPauseButton},
         {"\"pointer\":8,\"phase\":\"down\"," + kOnContinue,
          "\"pointer\":8,\"phase\":\"up\"," + kOnContinue}},
        {"a click on Continuar", {"\"nav\":\"pause\""}, {"\"click\":\"Continuar\""}},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Paused at frame 30, while the soldier runs, for several refreshes: nothing is held by
        // then but the stick, which the pause lets go, so the frames after run as in a game
        // that lets go of the stick at frame 30.
        std::string script = some_play();
        std::string pause;
        for (const auto& l : way.in) pause += at(30, l);
        pause += at(30, "\"pointer\":9,\"phase\":\"move\",\"x\":5,\"y\":5");
        for (const auto& l : way.out) pause += at(30, l);
        const Played paused = play(pause + script, 90);
        const Played let_go = play(at(30, "\"cancel\":true") + script, 90);

        ASSERT_EQ(paused.frames.size(), 90u) << "every logic frame ran once, none more";
        EXPECT_EQ(paused.result.paused_ticks, paused.paused.size());
        ASSERT_GE(paused.paused.size(), way.in.size() + way.out.size());
        for (const json& p : paused.paused) {
            EXPECT_EQ(p["paused_after"], 29);
            EXPECT_EQ(p["hash"], paused.frames[28]["hash"]) << "the state moved while paused";
        }
        for (std::size_t i = 0; i < 90; ++i) {
            ASSERT_EQ(paused.frames[i]["frame"], i + 1);
            ASSERT_EQ(paused.frames[i]["hash"], let_go.frames[i]["hash"]) << "frame " << i + 1;
        }
        EXPECT_EQ(paused.scene, kLevel);
    }
}

TEST(Pause, WithNothingHeldThePausedGameHasTheHashesOfTheUnpausedOne) {
    const std::string script = at(5, "\"stick\":\"LeftThumbStick\",\"x\":1,\"y\":0") +
                               at(25, "\"stick\":\"LeftThumbStick\",\"release\":true");
    const Played plain = play(script, 80);
    const Played paused =
        play(script + at(50, "\"nav\":\"back\"") + at(50, "\"nav\":\"back\""), 80);
    ASSERT_EQ(paused.paused.size(), 1u);
    ASSERT_EQ(paused.frames.size(), plain.frames.size());
    for (std::size_t i = 0; i < plain.frames.size(); ++i)
        ASSERT_EQ(paused.frames[i]["hash"], plain.frames[i]["hash"]) << "frame " << i + 1;
}

TEST(Pause, MenuGoesBackToTheLevelMenuWithTheFlagsClearedAsItsJugarClearsThem) {
    const std::string script = at(10, "\"nav\":\"pause\"") +
                               at(10, "\"pointer\":3,\"phase\":\"down\"," + kOnMenu) +
                               at(10, "\"pointer\":3,\"phase\":\"up\"," + kOnMenu);
    const Played left = play(script, 12, kLevel, [] {
        game::girasoldier::maquina3 = true;
        game::girasoldier::perdio = true;
        game::girasoldier::gano = true;
    });
    EXPECT_EQ(left.scene, 1);
    EXPECT_FALSE(game::girasoldier::maquina3);
    EXPECT_FALSE(game::girasoldier::perdio);
    EXPECT_FALSE(game::girasoldier::gano);
    // The command runs in frame 10 and the level menu loads at the start of frame 11.
    EXPECT_EQ(left.frames[9]["scene"], kLevel);
    EXPECT_EQ(left.frames[10]["scene"], 1);

    // The same by keys (Escape, Tab to "Menú", Enter) as by touch.
    const Played by_touch = play(script, 12);
    const Played by_keys = play(
        at(10, "\"nav\":\"back\"") + at(10, "\"nav\":\"next\"") + at(10, "\"nav\":\"press\""), 12);
    EXPECT_EQ(by_keys.scene, 1);
    EXPECT_EQ(by_keys.frames[11]["hash"], by_touch.frames[11]["hash"]);
}

TEST(Pause, ARecordingOfAPausedGameReplaysToTheSameHashes) {
    // The pause never reaches the game; the let-go and "Menú" do, and the recording keeps them.
    const std::string script = some_play() + at(30, "\"nav\":\"pause\"") +
                               at(30, "\"nav\":\"pause\"") + at(60, "\"focus\":\"lost\"") +
                               at(60, "\"click\":\"Menú\"");
    const RecordedRun run = record_and_replay(script, 80);
    ASSERT_EQ(run.played.exit_code, 0) << run.played.err;
    EXPECT_EQ(run.played.err.find("will differ"), std::string::npos) << run.played.err;
    const auto& recorded = run.recorded;
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "{\"frame\":60,\"command\":\"menu\"}"),
              recorded.end());
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "{\"frame\":30,\"cancel\":true}"),
              recorded.end());
    for (const auto& line : recorded) EXPECT_EQ(line.find("\"nav\""), std::string::npos) << line;

    ASSERT_EQ(run.replayed.exit_code, 0) << run.replayed.err;
    ASSERT_EQ(run.played_hashes.size(), 80u);
    EXPECT_EQ(run.played_hashes, run.replayed_hashes);
    EXPECT_NE(run.replayed.out.find("ended in scene 1"), std::string::npos) << run.replayed.out;
}

TEST(Pause, ScriptsThatCannotReachThePausedGameSayWhy) {
    struct Case {
        std::string script;
        const char* message;
    };
    const Case cases[] = {
        {at(3, "\"nav\":\"pause\"") + at(3, "\"key\":100,\"down\":true"),
         "script:2: frame 3: the game is paused"},
        {at(3, "\"nav\":\"pause\"") + at(3, "\"click\":\"Salir\""),
         "script:2: frame 3: the pause overlay or settings screen has no button \"Salir\""},
        {at(3, "\"command\":\"fly\""), "script:1: frame 3: the game has no command \"fly\""},
    };
    for (const Case& c : cases) {
        try {
            play(c.script, 5);
            ADD_FAILURE() << "no error for " << c.script;
        } catch (const InputScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Left paused: the run ends there, and says so.
    const Played stuck = play(at(3, "\"nav\":\"pause\""), 50);
    EXPECT_TRUE(stuck.result.ended_paused);
    EXPECT_EQ(stuck.frames.size(), 2u);
}

TEST(Pause, MenusHaveNoPauseAndEscapeStillQuitsThem) {
    const Played menu =
        play(at(3, "\"focus\":\"lost\"") + at(4, "\"key\":27,\"down\":true"), 10, 0);
    EXPECT_TRUE(menu.paused.empty());
    EXPECT_TRUE(menu.quit);
    try {
        play(at(3, "\"nav\":\"pause\""), 5, 0);
        ADD_FAILURE() << "a pause in the start menu should be refused";
    } catch (const InputScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing on this screen answers"), std::string::npos)
            << e.what();
    }
}

TEST(MenuFocus, KeysAndPadsReachEveryButtonInTheGuiPassOrderAndPressLikeATouch) {
    // The start menu draws "Jugar", "Privacy Policy", "Salir", in that order; the settings
    // screen's way in comes after them.
    struct Case {
        std::vector<const char*> moves;
        int scene;
        bool quit;
        bool settings = false;
    };
    const Case cases[] = {
        {{"press"}, 1, false},                         // no focus yet: the first button
        {{"down", "down", "down", "press"}, 0, true},  // the first move shows the first; "Salir"
        {{"next", "next", "next", "press"}, 0, true},  // Tab from nothing: first, second, third
        {{"up", "up", "press"}, 0, false, true},       // up from the first wraps to "Controles"
        {{"up", "up", "up", "press"}, 0, true},        // and on up to "Salir"
        {{"next", "next", "previous", "press"}, 1, false},
    };
    for (const Case& c : cases) {
        std::string script;
        for (const char* m : c.moves) script += at(3, std::string("\"nav\":\"") + m + "\"");
        const Played p = play(script, 6, 0);
        SCOPED_TRACE(script);
        EXPECT_EQ(p.quit, c.quit);
        EXPECT_EQ(p.settings, c.settings);
        if (!c.quit) {
            EXPECT_EQ(p.scene, c.scene);
        }
    }
    // Enter on "Jugar" and a click on it: the same events in the same frame, the same game.
    const Played by_key = play(at(3, "\"nav\":\"press\""), 8, 0);
    const Played by_touch = play(at(3, "\"click\":\"Jugar\""), 8, 0);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(by_key.frames[i]["hash"], by_touch.frames[i]["hash"]) << i + 1;
}

TEST(ControlSettings, TheLeftHandedLayoutChosenInThePauseReachesTheControlsAndTheRecording) {
    // Pause, "Controles", "Zurdo", "Listo", "Continuar": the stick stands on the right from
    // the next frame on, and reports as before when held there.
    const std::string script = at(10, "\"nav\":\"pause\"") + at(10, "\"click\":\"Controles\"") +
                               at(10, "\"click\":\"Zurdo: no\"") + at(10, "\"click\":\"Listo\"") +
                               at(10, "\"click\":\"Continuar\"") +
                               at(12, "\"stick\":\"LeftThumbStick\",\"x\":1,\"y\":0") +
                               at(30, "\"stick\":\"LeftThumbStick\",\"release\":true");
    const RecordedRun run = record_and_replay(script, 40);
    ASSERT_EQ(run.played.exit_code, 0) << run.played.err;
    const auto& recorded = run.recorded;
    const auto layout = std::find_if(recorded.begin(), recorded.end(), [](const std::string& l) {
        return l.find("\"layout\"") != std::string::npos;
    });
    ASSERT_NE(layout, recorded.end());
    const json line = json::parse(*layout);
    EXPECT_EQ(line["frame"], 10);
    EXPECT_EQ(line["layout"]["left_handed"], true);

    ASSERT_EQ(run.replayed.exit_code, 0) << run.replayed.err;
    const auto& hb = run.replayed_hashes;
    EXPECT_EQ(run.played_hashes, hb);

    // The same run with the stick held where the scene puts it, without the settings: the
    // soldier runs the same, frame for frame.
    const Played plain = play(at(12, "\"stick\":\"LeftThumbStick\",\"x\":1,\"y\":0") +
                                  at(30, "\"stick\":\"LeftThumbStick\",\"release\":true") +
                                  at(10, "\"cancel\":true"),
                              40);
    ASSERT_EQ(plain.frames.size(), hb.size());
    for (std::size_t i = 0; i < hb.size(); ++i)
        EXPECT_EQ(plain.frames[i]["hash"], hb[i]) << "frame " << i + 1;
}

TEST(Pause, ThePauseButtonAndTheSettingsWayInKeepClearOfEverythingOnEveryScreen) {
    const auto overlaps = [](const platform::Rect& a, const platform::Rect& b) {
        return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
               b.top < a.top + a.height;
    };
    struct Screen {
        int w, h;
        float ppu;
    };
    using platform::pixels_per_unit_for;
    for (const auto& [w, h, ppu] : {Screen{640, 480, 1.0f}, Screen{1280, 720, 1.0f},
                                    Screen{2400, 1080, 1.0f}, Screen{1080, 2400, 1.0f},
                                    // As the window and the page size them for a thumb.
                                    Screen{2400, 1080, pixels_per_unit_for(2400, 1080, 1.0f)},
                                    Screen{1080, 2400, pixels_per_unit_for(1080, 2400, 1.0f)},
                                    Screen{1600, 720, pixels_per_unit_for(1600, 720, 2.0f)},
                                    Screen{640, 480, pixels_per_unit_for(640, 480, 2.0f)}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(ppu));
        for (int scene : {0, kLevel}) {
            auto engine = make_engine(assets_dir());
            engine->set_screen(w, h, ppu);
            engine->open_scene(scene);
            engine->step_frame();
            platform::shell::Shell shell;
            const auto corner =
                scene == 0 ? shell.settings_button(*engine) : shell.pause_button(*engine);
            ASSERT_TRUE(corner);
            // In the top-left corner: the top right is the sound switch's.
            EXPECT_GE(corner->left, 0.0f);
            EXPECT_GE(corner->top, 0.0f);
            EXPECT_LT(corner->left + corner->width, w * 0.5f);
            EXPECT_LT(corner->top + corner->height, h * 0.25f);
            for (const auto& b : engine->gui().draw_list())
                EXPECT_FALSE(overlaps(*corner, b.rect)) << b.caption;
            for (const auto* layer : engine->find_components<platform::TouchControls>())
                for (const auto& c : layer->controls())
                    if (!c->hidden()) {
                        EXPECT_FALSE(overlaps(*corner, c->screen_rect(w, h, ppu))) << c->name();
                    }
        }
    }
}
