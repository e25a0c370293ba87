/*
 * Checks scripted play without a window, from the parser outwards. The first tests feed JSON lines
 * straight to the script parser. The next ones hand a parsed script to a runner on an engine and
 * read the frame lengths back from its trace, which holds one JSON object a line. The last start
 * the whole program with a command line and judge its exit code, output and trace files. A script
 * line acts on the frame it names, counted from 1 for each runner, and a frame length once set
 * holds for the frames after it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "backends/headless/input_script.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;
using headless::InputScript;
using headless::InputScriptError;

TEST(InputScript, ParsesEveryActionForItsFrame) {
    // Several lines may name the same frame: their actions are kept together in the order of the
    // script, so index 0 and 1 below are the first and second line for that frame. The blank
    // second line yields no action.
    const auto script = InputScript::parse(
        "{\"frame\":1,\"dt\":0.25}\n"
        "\n"
        "{\"frame\":2,\"key\":27,\"down\":true}\n"
        "{\"frame\":2,\"pointer\":3,\"phase\":\"move\",\"x\":10,\"y\":20}\n"
        "{\"frame\":3,\"stick\":\"LeftThumbStick\",\"x\":-1,\"y\":0}\n"
        "{\"frame\":3,\"stick\":\"LeftThumbStick\",\"release\":true}\n"
        "{\"frame\":4,\"button\":\"ButtonB\",\"held\":true}\n"
        "{\"frame\":5,\"click\":\"Jugar\"}\n",
        "script");
    EXPECT_EQ(std::get<headless::SetFrameLength>(script.actions_for(1).at(0).action).seconds,
              0.25f);
    // Asserted, not just expected: the two lines after it index into this list and must not run
    // past its end.
    ASSERT_EQ(script.actions_for(2).size(), 2u);
    EXPECT_EQ(std::get<headless::KeyAction>(script.actions_for(2)[0].action).key, 27);
    const auto& pointer = std::get<headless::PointerAction>(script.actions_for(2)[1].action).event;
    EXPECT_EQ(pointer.phase, platform::PointerPhase::move);
    EXPECT_EQ(pointer.y, 20.0f);
    EXPECT_TRUE(std::get<headless::StickAction>(script.actions_for(3)[1].action).release);
    EXPECT_EQ(script.actions_for(3)[1].line_number, 6);
    EXPECT_EQ(std::get<headless::ClickAction>(script.actions_for(5)[0].action).caption, "Jugar");
    // A frame that no line names gives an empty list, not an error, so a caller can ask for any
    // frame past the script's end.
    EXPECT_TRUE(script.actions_for(6).empty());
}

// Each bad line is parsed as the second line of a script, so the expected messages start with
// "script:2". Where a column follows, it points at the offending value: in {"frame":1,"dt":-1} the
// -1 starts at column 17. For an unknown key it points at the key itself, and a missing "frame"
// has no place to point at, so that message carries the line alone.
TEST(InputScript, MalformedLinesNameTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The large numbers sit just past a limit: 18446744073709551616 is one more than an unsigned
    // 64-bit integer holds, -2147483649 one less than a signed 32-bit one, and 1e39 is beyond a
    // float. Each has to be refused instead of wrapping round or becoming infinite.
    const Case cases[] = {
        {"not json", "script:2:2: not a JSON object"},
        {"[1]", "script:2: not a JSON object"},
        {"{\"dt\":0.1}", "script:2: \"frame\" must be an integer from 1 on"},
        {"{\"frame\":0,\"dt\":0.1}", "script:2:10: \"frame\" must be an integer from 1 on"},
        {"{\"frame\":1,\"dt\":-1}", "script:2:17: \"dt\" must not be negative"},
        {"{\"frame\":1,\"dt\":1e20}",
         "script:2:17: \"dt\": 1e+20 is longer than a frame may be (at most 1 s)"},
        {"{\"frame\":1,\"pointer\":18446744073709551615,\"phase\":\"down\",\"x\":0,\"y\":0}",
         "script:2:22: \"pointer\": 18446744073709551615 is out of range (-2147483648 to "
         "2147483647)"},
        {"{\"frame\":1,\"key\":-2147483649,\"down\":true}",
         "script:2:18: \"key\": -2147483649 is out of range"},
        {"{\"frame\":1,\"pointer\":1,\"phase\":\"down\",\"x\":1e39,\"y\":0}",
         "script:2:43: \"x\" must be a number"},
        {"{\"frame\":18446744073709551616,\"dt\":0.1}",
         "script:2:10: \"frame\" must be an integer from 1 on"},
        {"{\"frame\":1,\"key\":\"esc\",\"down\":true}", "script:2:18: \"key\" must be an integer"},
        {"{\"frame\":1,\"pointer\":1,\"phase\":\"tap\",\"x\":0,\"y\":0}", "\"phase\" must be"},
        {"{\"frame\":1,\"stick\":\"L\",\"x\":2,\"y\":0}", "fractions of its travel"},
        {"{\"frame\":1,\"button\":\"B\"}", "\"held\" must be true or false"},
        {"{\"frame\":1,\"jump\":true}", "expected one of"},
        {"{\"frame\":1,\"click\":\"Jugar\",\"extra\":1}", "script:2:28: unknown key \"extra\""},
    };
    for (const auto& c : cases) {
        try {
            InputScript::parse(std::string("{\"frame\":1,\"dt\":0.1}\n") + c.line, "script");
            // Reached only if nothing was thrown. It records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const InputScriptError& e) {
            // Looks for a part of the message, so a case may quote just the words that matter to
            // it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.line << " -> " << e.what();
        }
    }
}

// Frame 1 has no line and runs at the default sixtieth of a second. Frame 2 sets 0.25, frame 3
// sets 0, and frame 4, again without a line, keeps the 0: a stopped clock still produces frames
// and trace lines.
TEST(HeadlessRunner, ScriptedFrameLengthAndKeysReachTheEngine) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[]})");
    std::ostringstream trace;
    headless::HeadlessRunner runner(
        *e, InputScript::parse("{\"frame\":2,\"dt\":0.25}\n{\"frame\":3,\"dt\":0}\n", "s"), &trace);
    runner.run(4);
    std::istringstream lines(trace.str());
    std::vector<float> dts;
    for (std::string line; std::getline(lines, line);)
        dts.push_back(nlohmann::json::parse(line)["dt"].get<float>());
    EXPECT_EQ(dts, (std::vector<float>{1.0f / 60.0f, 0.25f, 0.0f, 0.0f}));
}

TEST(HeadlessRunner, ScriptsPlayedOneAfterAnotherOnOneEngine) {
    // A runner that is gone leaves nothing behind in the engine that still points at it (the
    // sanitizer build would catch its input feeder called after it).
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[]})");
    {
        // The inner block destroys this runner before the second is built, while the engine lives
        // on.
        headless::HeadlessRunner first(*e, InputScript::parse("{\"frame\":1,\"dt\":0.25}\n", "s"),
                                       nullptr);
        first.run(2);
    }
    std::ostringstream trace;
    headless::HeadlessRunner second(*e, InputScript::parse("{\"frame\":2,\"dt\":0.5}\n", "t"),
                                    &trace);
    second.run(2);
    std::istringstream lines(trace.str());
    std::vector<float> dts;
    for (std::string line; std::getline(lines, line);)
        dts.push_back(nlohmann::json::parse(line)["dt"].get<float>());
    // The second runner counts its frames from 1 again, so its script's frame 2 is the engine's
    // fourth. Its first frame still shows 0.25: the length set by the first script stays with the
    // engine until the second sets 0.5.
    EXPECT_EQ(dts, (std::vector<float>{0.25f, 0.5f}));
}

TEST(HeadlessRunner, AClickOnAButtonThatWasNotDrawnIsAnError) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[]})");
    // Parsing happens outside the try block, since a script that names an absent button is well
    // formed. The error can only come from run(), at frame 3, when the click looks for its button.
    headless::HeadlessRunner runner(
        *e, InputScript::parse("{\"frame\":3,\"click\":\"Jugar\"}\n", "s"), nullptr);
    try {
        runner.run(5);
        FAIL() << "the click was accepted";
    } catch (const InputScriptError& err) {
        EXPECT_NE(std::string(err.what()).find("s:1: frame 3: no GUI button \"Jugar\""),
                  std::string::npos)
            << err.what();
    }
}

TEST(HeadlessProgram, CommandLineErrorsExitNonZeroWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Covers words where numbers belong, numbers outside their range, paths that are missing or
    // are folders, a scene number with no scene, and an option that needs another one beside it.
    const Case cases[] = {
        {{"--headless", "--bogus"}, "--bogus"},
        {{"--headless", "--frames", "zero"}, "--frames"},
        {{"--headless", "--screen", "big"}, "expected WxH"},
        {{"--headless", "--dt", "-1"}, "--dt: -1 is not a frame length: expected 0 to 1 seconds"},
        {{"--headless", "--dt", "1e20"},
         "--dt: 1e20 is not a frame length: expected 0 to 1 seconds"},
        {{"--headless", "--frames", "0"},
         "--frames: 0 is not a number of frames: expected a whole number from 1 on"},
        {{"--headless", "--scene", "/tmp", "--frames", "1"}, "/tmp: is a folder, not a file"},
        {{"--headless", "--input", "/nonexistent/input.jsonl"}, "/nonexistent/input.jsonl"},
        {{"--headless", "--scene", "/nonexistent/scene.json", "--frames", "1"},
         "/nonexistent/scene.json: no such file"},
        {{"--headless", "--scene", "42", "--frames", "1"}, "no scene file for build index 42"},
        {{"--headless", "--frames", "1", "--trace-fields"},
         "--trace-fields adds to a trace: give --trace FILE"},
    };
    for (const auto& c : cases) {
        const auto r = run_program(c.args);
        EXPECT_NE(r.exit_code, 0) << c.args.back();
        // Both output streams are joined before the search, so a case does not depend on which one
        // carries the message.
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos)
            << c.args.back() << ": " << r.err;
    }
}

TEST(HeadlessProgram, HelpAndVersion) {
    const auto help = run_program({"--help"});
    EXPECT_EQ(help.exit_code, 0);
    for (const char* flag :
         {"--headless", "--scene", "--frames", "--input", "--trace", "--log", "--screen", "--dt"})
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    const auto version = run_program({"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_NE(version.out.find("trinchera"), std::string::npos);
}

TEST(HeadlessProgram, TheTraceIsIdenticalOnEveryRun) {
    // A scene whose objects spawn and remove clones, under a script that changes the clock.
    TempFile scene(R"({"templates":[{"name":"Spark","components":[{"type":"Visual"}]}],"objects":[
      {"name":"Camera","position":[0,3,-10],"rotation":[10,0,0],"components":[{"type":"CameraView"}]},
      {"name":"Label","components":[{"type":"UiText","text":"hola"}]}]})");
    TempFile input("{\"frame\":5,\"dt\":0.1}\n{\"frame\":9,\"key\":27,\"down\":true}\n", ".jsonl");
    TempFile first("", ".jsonl"), second("", ".jsonl");
    // Both runs get the same arguments apart from the trace file, so a difference between the
    // files can only come from the program itself.
    for (const TempFile* out : {&first, &second}) {
        const auto r = run_program({"--headless", "--scene", scene.path(), "--frames", "30",
                                    "--input", input.path(), "--trace", out->path()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    const auto a = read_lines(first.path()), b = read_lines(second.path());
    // Checked before the comparison is relied on: two empty traces would be equal as well.
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a, b);
    // Index 5 is the sixth line, hence frame 6. The script set 0.1 at frame 5, so this also shows
    // the length carried over to the next frame.
    const auto line = nlohmann::json::parse(a.at(5));
    EXPECT_EQ(line["frame"], 6);
    EXPECT_EQ(line["dt"].get<float>(), 0.1f);
    // The template "Spark" is not counted among the objects; only "Camera" and "Label" are.
    EXPECT_EQ(line["objects"].size(), 2u);
    EXPECT_EQ(line["objects"][0]["name"], "Camera");
    EXPECT_EQ(line["state"]["nivel.level"], 1);
    EXPECT_EQ(line["state"]["cañon.activa"], false);
}

TEST(HeadlessProgram, TraceFieldsShowEveryComponentsFieldsAndLeaveTheRestAlone) {
    // A shot that stands still: only its age tells one frame from the next.
    TempFile scene(R"({"objects":[{"name":"Shot","components":[
      {"type":"ProjectileEffect","speed":0,"lifetime":10,"stopped_by":["ground"]},
      {"type":"Visual","shape":"sphere"}]}]})");
    TempFile plain("", ".jsonl"), detailed("", ".jsonl");
    for (const auto& [out, extra] :
         {std::pair{&plain, std::string()}, std::pair{&detailed, std::string("--trace-fields")}}) {
        std::vector<std::string> args{"--headless", "--scene", scene.path(), "--frames",
                                      "3",          "--trace", out->path()};
        // The plain run must not receive an empty argument, so the option is added only when there
        // is one.
        if (!extra.empty()) args.push_back(extra);
        const auto r = run_program(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    const auto a = read_lines(plain.path()), b = read_lines(detailed.path());
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    float age = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Added up frame by frame because the ages are compared exactly: a product such as 3 *
        // (1/60) may round differently from three additions. The first line already shows an age
        // of one frame.
        age += 1.0f / 60.0f;
        auto with_fields = nlohmann::json::parse(b[i]);
        // A copy, so it stays valid when "components" is erased from the parsed line further down.
        const auto components = with_fields["objects"][0]["components"];
        ASSERT_EQ(components.size(), 2u);
        EXPECT_EQ(components[0]["type"], "ProjectileEffect");
        EXPECT_EQ(components[0]["age"].get<float>(), age) << i;
        EXPECT_EQ(components[0]["stopped_by"], nlohmann::json({"ground"}));
        EXPECT_EQ(components[1]["shape"], "sphere");
        // The same frame, the same hash: the option only adds to each line.
        with_fields["objects"][0].erase("components");
        EXPECT_EQ(with_fields, nlohmann::json::parse(a[i])) << i;
    }
    // Taken from the trace without the extra fields: the hash changes from frame 1 to frame 2
    // although the shot has speed 0.
    EXPECT_NE(nlohmann::json::parse(a[0])["hash"], nlohmann::json::parse(a[1])["hash"]);
}
