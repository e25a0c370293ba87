// What a refused scene says: the file, the object the way the file counts it, the component
// and the field, for faults found while parsing and while building alike; every piece taken
// from the file is cut and escaped.
#include "platform/core/load_error.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/core/scene_file.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;

namespace {

// Loads the text into a fresh engine, so no case sees what an earlier one left behind. Only
// SceneError is turned into text; another kind of exception passes through and gtest reports the
// test as failed.
std::string load_error(const std::string& json) {
    auto e = make_engine(fixtures_dir() / "player");
    try {
        open_scene_text(*e, json);
    } catch (const platform::SceneError& err) {
        // Returning a std::string copies the message before the exception, and the buffer what()
        // points to, is destroyed.
        return err.what();
    }
    // Reached only when the scene was accepted. The text never begins with "test scene", so a case
    // that should be refused fails its comparison and shows "(loaded)" as the result.
    return "(loaded)";
}

// Puts the components in the second object, so a right message says object 1 and one that always
// said 0 would be caught. The text is a single line and what comes before the components is 55
// characters long, so the first component opens at column 56. Changing this wrapper shifts the
// columns expected by the cases built with it.
std::string object_with(const std::string& components) {
    return R"({"objects":[{"name":"suelo"},{"name":"A","components":[)" + components + "]}]}";
}

}  // namespace

TEST(SceneFaults, EveryRefusalNamesFileObjectComponentAndField) {
    struct Case {
        const char* name;
        std::string json;
        const char* message;  // the message after "test scene"
    };
    // Columns count from 1 and point at the value at fault. With object_with the component opens
    // at 56, "type":"Collider", runs from 57 to 74, the key "size" takes 75 to 80 and its colon
    // 81, so the bad list is at 1:82. An unknown key is itself the fault, hence 1:75 for the key
    // with a quote in it. A bad layer inside a list is reported at the list's opening bracket. The
    // stopped_by case has a raw string that runs onto a second line, where the leading spaces
    // count towards column 67, so reindenting it breaks the expectation.
    const Case cases[] = {
        {"negative box size", object_with(R"({"type":"Collider","size":[1,-1,1]})"),
         R"(:1:82: object 1 "A", component Collider, field "size": a box size cannot be negative)"},
        {"sphere of radius -1", object_with(R"({"type":"Collider","shape":"sphere","radius":-1})"),
         R"(:1:101: object 1 "A", component Collider, field "radius": the radius must be more than 0)"},
        {"capsule of negative height",
         object_with(R"({"type":"Collider","shape":"capsule","radius":1,"height":-2})"),
         R"(:1:113: object 1 "A", component Collider, field "height": the height cannot be negative)"},
        {"unknown layer", object_with(R"({"type":"Collider","layer":"grond"})"),
         R"(:1:83: object 1 "A", component Collider, field "layer": unknown layer "grond" (layers: )"},
        {"unknown blocking layer",
         object_with(
             R"({"type":"CharacterMover","layer":"player","blocking_layers":["ground","agua"]})"),
         R"(:1:116: object 1 "A", component CharacterMover, field "blocking_layers": unknown layer "agua")"},
        {"unknown mover layer", object_with(R"({"type":"CharacterMover","layer":"nadie"})"),
         R"(:1:89: object 1 "A", component CharacterMover, field "layer": unknown layer "nadie")"},
        {"skin wider than the mover",
         object_with(R"({"type":"CharacterMover","layer":"player","radius":0.5,"skin_width":0.6})"),
         R"(:1:124: object 1 "A", component CharacterMover, field "skin_width": the skin width must be)"},
        {"negative shot speed in a local template",
         R"({"templates":[{"name":"Shot","components":[{"type":"ProjectileEffect","speed":-1,"lifetime":1}]}],"objects":[]})",
         R"(:1:79: template 0 "Shot", component ProjectileEffect, field "speed": the speed cannot be negative)"},
        {"unknown stopped_by layer in a template's child",
         R"({"templates":[{"name":"T"},{"name":"Shot","children":[{"name":"punta","components":[
             {"type":"ProjectileEffect","lifetime":1,"stopped_by":["ground","roca"]}]}]}],"objects":[]})",
         R"(:2:67: template 1 "Shot" child 0 "punta", component ProjectileEffect, field "stopped_by": unknown layer "roca")"},
        {"initial clip not among the clips",
         object_with(R"({"type":"AnimationPlayer","initial":"salta","clips":["corre","quieto"]})"),
         R"(:1:92: object 1 "A", component AnimationPlayer, field "initial": clip "salta" is not one of its clips (corre, quieto))"},
        {"broken touch control",
         object_with(
             R"({"type":"TouchControls","controls":[{"kind":"thumbstick","name":"L","size":-1}]})"),
         R"(:1:91: object 1 "A", component TouchControls, field "controls": )"},
        {"a child's fault",
         R"({"objects":[{"name":"P","children":[{"name":"x"},{"name":"C","components":[{"type":"Collider","shape":"sphere","radius":0}]}]}]})",
         R"(:1:121: object 0 "P" child 1 "C", component Collider, field "radius": the radius must be more than 0)"},
        {"bad position names the object", R"({"objects":[{"position":[0,0],"name":"B"}]})",
         R"(:1:25: object 0 "B", "position": expected a vector [x, y, z], got [0,0])"},
        {"a line break in a name is escaped",
         R"({"objects":[{"name":"A\nsoldier: fake line","components":[{"type":"Nope"}]}]})",
         R"(:1:67: object 0 "A\nsoldier: fake line": unknown component type "Nope")"},
        {"a quote in a key is escaped", object_with(R"({"type":"Collider","la\"yer":1})"),
         R"(:1:75: object 1 "A", component Collider: unknown field "la\"yer")"},
    };
    for (const auto& c : cases) {
        const std::string message = load_error(c.json);
        // With position 0, rfind can match only at the start, so this is a prefix test. Some
        // expected texts stop early on purpose of the comparison: the "grond" one ends at
        // "(layers: ", since its last parenthesis closes the raw string and is not part of the
        // message.
        EXPECT_EQ(message.rfind(std::string("test scene") + c.message, 0), 0u)
            << c.name << ":\n  got      " << message << "\n  expected test scene" << c.message;
    }
}

TEST(SceneFaults, TheReadersFaultsSayTheirLineAndColumn) {
    // Each fault stands on line 5 of a small scene; the column is that of the value at fault
    // (of the key, for a key that does not belong).
    auto scene = [](const std::string& fields) {
        return "{\n"
               "  \"objects\": [\n"
               "    {\"name\": \"A\",\n"
               "     \"components\": [\n"
               "       {\"type\": \"FieldProbe\", \"needed\": 1, " +
               fields +
               "}\n"
               "     ]}\n"
               "  ]\n"
               "}\n";
    };
    // Shared start of the messages that go on to name a field. It ends in a comma and a space, so
    // the unknown field case spells its text out: there the component is followed directly by a
    // colon.
    const std::string probe = R"(object 0 "A", component FieldProbe, )";
    struct Case {
        const char* name;
        std::string json;
        std::string message;  // the whole message
    };
    // Two kinds of position are told apart here. A wrong vector element is reported at the
    // element, so the true in [0, true, 0] gives column 58 and not 54, where the list opens, while
    // the message still shows the whole list, written without spaces. The number 1e400 fails while
    // the JSON itself is parsed, before there is an object to name, so that message carries only a
    // position.
    const Case cases[] = {
        {"an integer out of range", scene(R"("integer": 3000000000)"),
         "test scene:5:55: " + probe + R"(field "integer": integer out of range: 3000000000)"},
        {"a value of the wrong type", scene(R"("number": "x")"),
         "test scene:5:54: " + probe + R"(field "number": expected a number, got "x")"},
        {"an unknown object id", scene(R"("object": "nadie")"),
         "test scene:5:54: " + probe + R"(field "object": unknown object id "nadie")"},
        {"an unknown template", scene(R"("shot": "NoSuch")"),
         "test scene:5:52: " + probe + R"(field "shot": unknown template "NoSuch")"},
        {"an asset path out of the folder", scene(R"("file": "../x")"),
         "test scene:5:52: " + probe +
             R"(field "file": asset path "../x" leaves the assets folder)"},
        {"a vector's element", scene(R"("vector": [0, true, 0])"),
         "test scene:5:58: " + probe +
             R"(field "vector": expected a vector of three numbers, got [0,true,0])"},
        {"an unknown field", scene(R"("nope": 1)"),
         "test scene:5:44: object 0 \"A\", component FieldProbe: unknown field \"nope\""},
        {"a number no double holds", scene(R"("position": [1e400, 0, 0])"),
         "test scene:5:57: invalid JSON: a number too large for a double"},
        {"an unknown top-level key", "{\"objects\": [],\n \"tittle\": \"x\"}",
         "test scene:2:2: unknown top-level key \"tittle\" (expected title, templates, objects)"},
        // An id used twice: its second use, at the "id" (at the "name" that is the id).
        {"an id used twice",
         "{\"objects\": [\n  {\"id\": \"x\", \"name\": \"A\"},\n  {\"name\": \"B\", \"id\": "
         "\"x\"}\n]}",
         R"(test scene:3:23: object 1 "B": object id "x" is used more than once)"},
        {"an id that a later object has for its name",
         "{\"objects\": [\n  {\"id\": \"suelo\", \"name\": \"A\"},\n  {\"name\": \"suelo\"}\n]}",
         R"(test scene:3:12: object 1 "suelo": object id "suelo" is used more than once)"},
        {"an id used twice among a template's children",
         "{\"templates\": [\n  {\"name\": \"T\", \"children\": [\n    {\"name\": \"a\", \"id\": "
         "\"m\"},\n    {\"name\": \"b\", \"id\": \"m\"}]}\n],\n \"objects\": []}",
         R"(test scene:4:25: template 0 "T" child 1 "b": object id "m" is used more than once)"},
    };
    // Whole messages are compared, so a change of wording in the reader must be repeated in the
    // table above.
    for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.name;
}

TEST(SceneFaults, TheBuildersFaultsSayTheirLineAndColumn) {
    // Faults that only building a component finds (its fields set, its check run) point at
    // the field's value, or at the component when the file leaves the field out.
    auto scene = [](const std::string& component) {
        return "{\n"
               "  \"objects\": [\n"
               "    {\"name\": \"suelo\"},\n"
               "    {\"name\": \"A\", \"components\": [\n"
               "       " +
               component +
               "\n"
               "    ]}\n"
               "  ]\n"
               "}\n";
    };
    // Stops before the component's type, which each case adds along with the rest of its message.
    const std::string in_a = R"(object 1 "A", component )";
    struct Case {
        const char* name;
        std::string json;
        std::string message;  // the whole message
    };
    // In the case with a repeated key, the first radius is at column 58 and the second at 72; both
    // values are invalid, so only the column shows which one was used. In the case with the field
    // left out, skin_width keeps a default that does not fit a radius of 0.01. There is no value
    // to point at, so the position is column 30, where the second component opens, though the
    // message still names the field. Child numbers start at 0 within their parent, so "C", after
    // "x", is child 1.
    const Case cases[] = {
        {"a sphere of radius -1", scene(R"({"type": "Collider", "shape": "sphere", "radius": -1})"),
         "test scene:5:58: " + in_a +
             R"(Collider, field "radius": the radius must be more than 0)"},
        {"a key given twice: the last one counts",
         scene(R"({"type": "Collider", "shape": "sphere", "radius": -1, "radius": 0})"),
         "test scene:5:72: " + in_a +
             R"(Collider, field "radius": the radius must be more than 0)"},
        {"an unknown layer in a list",
         scene(R"({"type": "CharacterMover", "layer": "player", "blocking_layers": ["agua"]})"),
         "test scene:5:73: " + in_a +
             R"(CharacterMover, field "blocking_layers": unknown layer "agua" (layers: default, ground, barrier, player, player_shot, trigger))"},
        {"an initial clip not among the clips",
         scene(R"({"type": "AnimationPlayer", "clips": ["corre"], "initial": "salta"})"),
         "test scene:5:67: " + in_a +
             R"(AnimationPlayer, field "initial": clip "salta" is not one of its clips (corre))"},
        {"a field left out: the component",
         scene(R"({"type": "Collider"}, {"type": "CharacterMover", "radius": 0.01})"),
         "test scene:5:30: " + in_a +
             R"(CharacterMover, field "skin_width": the skin width must be more than 0 and less than the radius)"},
        {"a grandchild's second component",
         "{\"objects\": [\n"
         "  {\"name\": \"P\", \"children\": [\n"
         "    {\"name\": \"x\"},\n"
         "    {\"name\": \"C\", \"components\": [{\"type\": \"Collider\"},\n"
         "      {\"type\": \"ProjectileEffect\", \"lifetime\": 1, \"speed\": -2}]}]}\n"
         "]}\n",
         R"(test scene:5:60: object 0 "P" child 1 "C", component ProjectileEffect, field "speed": the speed cannot be negative)"},
        {"a local template's child",
         "{\n"
         "  \"templates\": [\n"
         "    {\"name\": \"T\"},\n"
         "    {\"name\": \"Shot\", \"children\": [\n"
         "      {\"name\": \"punta\", \"components\": [\n"
         "        {\"type\": \"ProjectileEffect\", \"lifetime\": 1,\n"
         "         \"stopped_by\": [\"ground\", \"roca\"]}]}]}\n"
         "  ],\n"
         "  \"objects\": []\n"
         "}\n",
         R"(test scene:7:24: template 1 "Shot" child 0 "punta", component ProjectileEffect, field "stopped_by": unknown layer "roca" (layers: default, ground, barrier, player, player_shot, trigger))"},
    };
    // The full list of layer names is part of two expected messages, so adding, renaming or
    // reordering a layer means updating them.
    for (const auto& c : cases) EXPECT_EQ(load_error(c.json), c.message) << c.name;
}

TEST(SceneFaults, LongPiecesAreCutAndSayTheirLength) {
    // Far longer than the limit tested below, so a single piece copied uncut into a message is
    // enough to fail its case.
    const std::string huge(200000, 'x');
    struct Case {
        const char* name;
        std::string json;
    };
    // Each case puts the long text in a different part of the scene, since each part may reach the
    // message by its own route. A long object name is no fault in itself, so that case also has
    // the unknown type "Nope" to force a refusal that quotes the name.
    const Case cases[] = {
        {"object name",
         R"({"objects":[{"name":")" + huge + R"(","components":[{"type":"Nope"}]}]})"},
        {"field key", object_with(R"({"type":"Collider",")" + huge + R"(":1})")},
        {"type name", object_with(R"({"type":")" + huge + R"("})")},
        {"field value", object_with(R"({"type":"Collider","layer":")" + huge + R"("})")},
        {"custom value", object_with(R"({"type":"Collider","shape":")" + huge + R"("})")},
        {"template name",
         R"({"objects":[{"name":"A","components":[{"type":"ProjectileEffect","lifetime":1,"impact":")" +
             huge + R"("}]}]})"},
    };
    for (const auto& c : cases) {
        const std::string message = load_error(c.json);
        // Bounds the whole message, not just the long piece. The failure text is cut as well, so a
        // broken case does not print 200000 characters.
        EXPECT_LT(message.size(), 600u) << c.name << ": " << message.substr(0, 300);
        // The search stops after five digits and so accepts 200000 as well as 200002, the length
        // of the same text counted with its two quotes.
        EXPECT_NE(message.find("... (20000"), std::string::npos)
            << c.name << ": " << message.substr(0, 300);
    }
}

TEST(SceneFaults, AFaultyTemplateOfTheSharedFolderStopsTheFirstLoad) {
    // Its shots would only be built at the first enemy shot, far into the level.
    auto e = make_engine(fixtures_dir() / "bad_template");
    try {
        // The refusal has to come from opening the level, with no frame stepped and no shot fired.
        // If it loads, FAIL returns from the test at once and the checks below do not run.
        e->open_scene(0);
        FAIL() << "loaded a level whose shared template is broken";
    } catch (const platform::SceneError& err) {
        const std::string file =
            (fixtures_dir() / "bad_template" / "templates" / "shots.json").string();
        // The position is that of the radius inside the fixture shots.json, so editing that file,
        // even its spacing, can change 5:57. The path is compared as it is, which holds while the
        // fixtures folder has a path short enough not to be cut and with nothing in it to escape.
        EXPECT_EQ(
            std::string(err.what()),
            file +
                R"(:5:57: template 1 "BalaEnemiga" child 0 "nucleo", component Collider, field "radius": the radius must be more than 0)");
    }
    // Shows that the shared templates are checked before any object of the level is put in the
    // engine.
    EXPECT_EQ(e->objects().size(), 0u);  // nothing of the level was built
}

TEST(QuotedText, EscapesControlsAndCutsOnWholeCharacters) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string quoted;
        std::string escaped;
    };
    // The two functions differ on quotes and backslashes: quote escapes them because it adds
    // quotes of its own, while escaped leaves them alone. The limit counts bytes, and ñ and ú take
    // two each in UTF-8, so "ñandú" is 7 bytes and a limit of 4 keeps ñ, a and n. In "añb" a limit
    // of 2 falls inside the ñ, so the cut moves back to after the a. The length given is that of
    // the whole input, and quote puts it after the closing quote.
    const Case cases[] = {
        {"plain", 80, "\"plain\"", "plain"},
        {"a\"b\\c", 80, R"("a\"b\\c")", "a\"b\\c"},
        {"line\nbreak\r\ttab\x1b[31m", 80, R"("line\nbreak\r\ttab\x1b[31m")",
         R"(line\nbreak\r\ttab\x1b[31m)"},
        {"\xff\xfe bytes", 80, R"("\xff\xfe bytes")", R"(\xff\xfe bytes)"},
        {"ñandú", 80, "\"ñandú\"", "ñandú"},
        {"ñandú", 4, "\"ñan\"... (7 bytes)", "ñan... (7 bytes)"},
        {"añb", 2, "\"a\"... (4 bytes)", "a... (4 bytes)"},  // never half a character
        {"abcdef", 3, "\"abc\"... (6 bytes)", "abc... (6 bytes)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::quote(c.text, c.limit), c.quoted) << c.text;
        EXPECT_EQ(platform::escaped(c.text, c.limit), c.escaped) << c.text;
    }
}

TEST(SceneFaults, EveryRefusalShowsALongFileNameTheSameWay) {
    // A folder of 400 bytes' name with a line break in it: whoever refuses the file, its name
    // is one escaped line of the same 300 bytes with its length said.
    const std::string file =
        "/tmp/" + std::string(200, 'd') + "\nsoldier x=1/" + std::string(180, 'e');
    // The name is 5 + 200 + 13 + 180 = 398 bytes and the line break is byte 206, so a cut near 300
    // falls among the e's. The break is thus in the part that is kept and must be escaped, not
    // merely cut away.
    const std::string shown = platform::file_shown(file);
    EXPECT_EQ(shown.rfind("/tmp/ddd", 0), 0u);
    EXPECT_NE(shown.find("d\\nsoldier x=1/"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    // The length told is that of the raw name, 398, not that of its escaped or cut form.
    EXPECT_NE(shown.find("... (" + std::to_string(file.size()) + " bytes)"), std::string::npos)
        << shown;
    // Runs a call that should throw and hands back its message. The text returned when nothing is
    // thrown does not start with the shown name, so the loop below fails on it.
    auto refusal = [](auto&& refuse) {
        try {
            refuse();
        } catch (const platform::SceneError& err) {
            return std::string(err.what());
        }
        return std::string("(not refused)");
    };
    // Three separate routes to a message: a file that cannot be read, JSON that ends too soon, and
    // a message built directly. The last one is returned and not thrown, so it needs no wrapper.
    // The first relies on no file existing at this path.
    const std::string refusals[] = {
        refusal([&] { platform::read_text_file(file); }),
        refusal([&] { platform::parse_json_text("{\"objects\": [", file); }),
        platform::fault_message(file, "object 0", "Collider", "radius", "1:2", "too small"),
    };
    // The colon must follow the shown name directly, so a name cut at another length or escaped in
    // another way fails here.
    for (const std::string& message : refusals)
        EXPECT_EQ(message.rfind(shown + ":", 0), 0u) << message.substr(0, 400);
}

TEST(LogLines, ALineFromOutsideStaysOneBoundedLine) {
    // A privacy address with a line break once forged a soldier line in the log; the refusal
    // is a diagnostic now, and both the log and the diagnostics keep every line whole.
    auto e = make_engine();
    std::ostringstream log, diagnostics;
    e->log().set_sink(&log);
    e->diagnostics().set_sink(&diagnostics);
    // The address does begin with https, so having the right scheme is not enough to be accepted
    // when a line break follows.
    EXPECT_FALSE(e->open_url("https://a.example/\nsoldier x=1 y=2"));
    e->log().write("soldier\nx=1 " + std::string(5000, 'y'));
    const std::string told = diagnostics.str();
    // The one line break allowed is the one that ends the entry; a second would mean the break in
    // the address was written raw.
    ASSERT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(
        told.find(
            R"(refused to open "https://a.example/\nsoldier x=1 y=2": only http and https addresses are opened)"),
        std::string::npos)
        << told;
    const std::string logged = log.str();
    ASSERT_EQ(std::count(logged.begin(), logged.end(), '\n'), 1) << logged.substr(0, 200);
    // The two characters \n stand where the break was, so the forged second line stays inside the
    // first.
    EXPECT_EQ(logged.rfind("soldier\\nx=1 yyy", 0), 0u) << logged.substr(0, 200);
    // The bound is twice the line limit and not the limit itself, which leaves room for what
    // escaping and the length note add to the kept text.
    EXPECT_LT(logged.size(), 2 * platform::Log::kMaxLineBytes);
    // "soldier", the line break, "x=1" and a space make 12 bytes, and the 5000 y's bring the line
    // to 5012 before escaping.
    EXPECT_NE(logged.find("... (5012 bytes)"), std::string::npos);
}

TEST(SceneFaults, AFaultySceneOpenedDuringPlayNamesItsFile) {
    // As a menu opens a level: the load takes effect at the start of the next frame.
    auto e = make_engine(fixtures_dir() / "bad_scene");
    e->open_scene(0);
    // Stands outside the try because it only asks for the scene. The broken file must be refused
    // in step_frame, and a SceneError thrown here would fail the test.
    e->load_scene(1);
    try {
        e->step_frame();
        FAIL() << "opened a broken scene";
    } catch (const platform::SceneError& err) {
        const std::string file =
            (fixtures_dir() / "bad_scene" / "scenes" / "1-broken.json").string();
        // Both the line and the column belong to the fixture 1-broken.json, so they have to be
        // updated if that file is edited.
        EXPECT_EQ(
            std::string(err.what()),
            file +
                R"(:3:103: object 1 "tanque", component Collider, field "height": the height cannot be negative)");
    }
    // The refused scene must leave the running one in place, so the new scene has to be found
    // faulty before the old objects are dropped.
    EXPECT_NE(e->find_object("Menu"), nullptr);  // the menu is still there
}
