/*
 * Feeds scene texts to the engine and checks both outcomes: the objects, references and field
 * values a good scene produces, and the message a bad one is refused with. Most tests make an
 * engine, open a text written in the test and look objects up by name; test-only probe components
 * supply fields of many kinds. Refusals arrive as SceneError, and the tables compare its text,
 * since that is what someone writing a scene sees. One test runs the program itself, and the last
 * calls the JSON reader directly, without an engine.
 */
#include <gtest/gtest.h>

#include "platform/core/ui_text.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/probes.hpp"

using namespace testing_support;

namespace {

// Opens the text in a fresh engine, so no case sees objects or templates left by another. Only
// SceneError is turned into text; any other exception escapes and fails the calling test. A text
// that loads gives "(loaded)", which contains none of the expected messages, so a wrongly accepted
// scene shows up as a mismatch.
std::string load_error(const std::string& json) {
    auto e = make_engine(fixtures_dir() / "core");
    try {
        open_scene_text(*e, json);
    } catch (const platform::SceneError& err) {
        return err.what();
    }
    return "(loaded)";
}

}  // namespace

TEST(SceneFile, EveryFieldKindLoads) {
    auto e = make_engine(fixtures_dir() / "core");
    // "object", "probe" and "shot" are all written as plain names; the field's kind decides
    // whether the name is resolved to an object, to a component on that object or to a template.
    // "needed" has to be given, because FieldProbe without it is refused.
    open_scene_text(*e, R"({"templates":[{"name":"Shot"}],"objects":[
      {"name":"Target","components":[{"type":"LifecycleProbe","tag":"t"}]},
      {"name":"Holder","position":[1,2,3],"scale":[2,2,2],"components":[{"type":"FieldProbe",
        "number":1.5,"integer":-7,"flag":true,"text":"hola","vector":[1,2,3],"object":"Target",
        "probe":"Target","shot":"Shot","file":"data/hello.txt","needed":4}]}]})");
    auto* p = e->find_object("Holder")->get_component<FieldProbe>();
    // The assertion ends the test here if the component is absent, before the pointer is used
    // below.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->number, 1.5f);
    EXPECT_EQ(p->integer, -7);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->text, "hola");
    EXPECT_EQ(p->vector, platform::Vec3(1, 2, 3));
    EXPECT_EQ(p->object_ref, e->find_object("Target"));
    // The scene names only the object "Target"; the loader must find the LifecycleProbe on it.
    EXPECT_EQ(p->probe, e->find_object("Target")->get_component<LifecycleProbe>());
    ASSERT_NE(p->shot, nullptr);
    EXPECT_EQ(p->shot->name(), "Shot");
    EXPECT_EQ(p->file, "data/hello.txt");
    // Holder has no parent, so its world scale is just the scale written in the scene.
    EXPECT_EQ(e->find_object("Holder")->world_scale(), platform::Vec3(2, 2, 2));
}

TEST(SceneFile, ReferencesInsideATemplatePointIntoEachClone) {
    auto e = make_engine(fixtures_dir() / "core");
    // The reference sits on the template's root and names a child listed after it, so it can be
    // resolved only once the whole template is known.
    open_scene_text(
        *e,
        R"({"templates":[{"name":"Gun","components":[{"type":"LifecycleProbe","target":"Muzzle"}],
        "children":[{"name":"Muzzle","position":[0,0,1]}]}],"objects":[]})");
    const platform::Template* gun = e->find_template("Gun");
    ASSERT_NE(gun, nullptr);
    // Two clones are needed: with one, a target shared between clones would go unnoticed.
    platform::Object& a = e->spawn(*gun, {0, 0, 0});
    platform::Object& b = e->spawn(*gun, {5, 0, 0});
    // Pointers are compared, not names, because both clones have a child called "Muzzle". A target
    // left on the template's own child, or on the other clone's, would fail here.
    EXPECT_EQ(a.get_component<LifecycleProbe>()->target, a.children().at(0));
    EXPECT_EQ(b.get_component<LifecycleProbe>()->target, b.children().at(0));
    // Muzzle's local x is 0 and its clone stands at x 5, so its world x is 0 + 5 = 5.
    EXPECT_FLOAT_EQ(b.children().at(0)->world_position().x, 5.0f);
}

TEST(SceneFile, BrokenFilesStopTheLoadWithOneClearMessage) {
    // The message is a part that must occur in the error, so a case can leave out the place or the
    // object path when another case already covers it. The name appears only in the failure
    // output.
    struct Case {
        const char* name;
        const char* json;
        const char* message;
    };
    // Places are line:column, both counted from 1, while objects and children are counted from 0.
    // In the first case the second line is two spaces and then {"name": "A",}, which puts the
    // stray closing brace at column 16. In the misspelt shape case, column 68 is the opening quote
    // of "bx", so the place is that of the value, not of the key. Two objects may clash by name
    // when a reference has to choose between them, but a repeated explicit id is refused with
    // nothing referring to it.
    const Case cases[] = {
        {"bad JSON", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", "test scene:2:16: invalid JSON"},
        {"not an object", "[1, 2]", "test scene: a scene file must be a JSON object"},
        {"no objects", R"({"title":"x"})", "needs a list \"objects\""},
        {"unknown top-level key", R"({"objects":[],"objets":[]})",
         "unknown top-level key \"objets\""},
        {"object without name", R"({"objects":[{"position":[0,0,0]}]})",
         "object 0: the object has no \"name\""},
        {"unknown object key", R"({"objects":[{"name":"A","colour":1}]})",
         "object 0 \"A\": unknown key \"colour\""},
        {"bad vector", R"({"objects":[{"name":"A","position":[0,0]}]})",
         "object 0 \"A\", \"position\": expected a vector [x, y, z], got [0,0]"},
        {"unknown component type",
         R"({"objects":[{"name":"Soldier","components":[{"type":"Nope"}]}]})",
         "object 0 \"Soldier\": unknown component type \"Nope\""},
        {"unknown field",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"nombre":2}]}]})",
         "object 0 \"A\", component FieldProbe: unknown field \"nombre\""},
        {"wrong value type",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":"five"}]}]})",
         "component FieldProbe, field \"needed\": expected a number, got \"five\""},
        {"integer given a fraction",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"integer":1.5}]}]})",
         "field \"integer\": expected an integer, got 1.5"},
        {"missing required field",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe"}]}]})",
         "component FieldProbe, field \"needed\": required field is missing"},
        {"unknown object id",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"object":"Ghost"}]}]})",
         "field \"object\": unknown object id \"Ghost\""},
        {"ambiguous object id", R"({"objects":[{"name":"suelo"},{"name":"suelo"},
            {"name":"A","components":[{"type":"FieldProbe","needed":1,"object":"suelo"}]}]})",
         "object id \"suelo\" is ambiguous: 2 objects are named so"},
        {"duplicate explicit id", R"({"objects":[{"id":"x","name":"A"},{"id":"x","name":"B"}]})",
         "object id \"x\" is used more than once"},
        {"component reference without the component", R"({"objects":[{"name":"T"},
            {"name":"A","components":[{"type":"FieldProbe","needed":1,"probe":"T"}]}]})",
         "field \"probe\": object \"T\" has no LifecycleProbe component"},
        {"unknown template",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"shot":"Rocket"}]}]})",
         "field \"shot\": unknown template \"Rocket\""},
        {"asset path leaving assets",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"file":"../../../etc/passwd"}]}]})",
         "field \"file\": asset path \"../../../etc/passwd\" leaves the assets folder"},
        {"absolute asset path",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"file":"/etc/passwd"}]}]})",
         "must be relative to the assets folder"},
        {"missing asset",
         R"({"objects":[{"name":"A","components":[{"type":"FieldProbe","needed":1,"file":"data/none.txt"}]}]})",
         "asset \"data/none.txt\" not found"},
        {"template defined twice", R"({"templates":[{"name":"T"},{"name":"T"}],"objects":[]})",
         "template \"T\" is defined twice"},
        {"error inside a child",
         R"({"objects":[{"name":"P","children":[{"name":"C","components":[{"type":"FieldProbe"}]}]}]})",
         "object 0 \"P\" child 0 \"C\", component FieldProbe, field \"needed\": required field is "
         "missing"},
        // A field that takes one of a few names takes nothing else, at load.
        {"misspelt visual shape",
         R"({"objects":[{"name":"Crate","components":[{"type":"Visual","shape":"bx"}]}]})",
         "test scene:1:68: object 0 \"Crate\", component Visual, field \"shape\": expected one of "
         "box, sphere, "
         "capsule, cylinder, cone, plane, figure, got \"bx\""},
        {"unknown text anchor",
         R"({"objects":[{"name":"L","components":[{"type":"UiText","anchor":"middle"}]}]})",
         "component UiText, field \"anchor\": expected one of top_left, top, top_right, center, "
         "bottom_left, bottom, bottom_right, got \"middle\""},
        {"unknown collider shape",
         R"({"objects":[{"name":"W","components":[{"type":"Collider","shape":"cube"}]}]})",
         "component Collider, field \"shape\": expected one of box, sphere, capsule, got \"cube\""},
        {"a shape given as a number",
         R"({"objects":[{"name":"W","components":[{"type":"Visual","shape":1}]}]})",
         "component Visual, field \"shape\": expected one of its names, got 1"},
        // What a component keeps as it runs is listed, but no scene sets it.
        {"a runtime field set",
         R"({"objects":[{"name":"Shot","components":[{"type":"ProjectileEffect","age":2}]}]})",
         "object 0 \"Shot\", component ProjectileEffect: field \"age\" is kept by the component as "
         "it "
         "runs; a scene cannot set it"},
    };
    for (const auto& c : cases) {
        // Failed expectations do not stop the loop, so one run reports every case that no longer
        // matches.
        const std::string message = load_error(c.json);
        EXPECT_NE(message.find(c.message), std::string::npos)
            << c.name << ": got \"" << message << "\", expected it to contain \"" << c.message
            << "\"";
    }
}

TEST(SceneFile, AChoiceLoadsAsItsValueAndReadsBackAsItsName) {
    auto e = make_engine();
    // A names its shape and B leaves it out, so B shows the default, box.
    open_scene_text(*e, R"({"objects":[
      {"name":"A","components":[{"type":"Visual","shape":"figure"}]},
      {"name":"B","components":[{"type":"Visual"}]}]})");
    const auto* a = e->find_object("A")->get_component<platform::Visual>();
    const auto* b = e->find_object("B")->get_component<platform::Visual>();
    EXPECT_EQ(a->shape, platform::VisualShape::figure);
    EXPECT_EQ(b->shape, platform::VisualShape::box);
    // The field list reads it as its name, as the state hash, the trace and the schema see it.
    const platform::FieldDesc* field = a->type().find_field("shape");
    // Needed before the reads below, which go through this pointer.
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, platform::FieldKind::choice);
    // read returns a variant, and std::get throws if it holds another type. The line therefore
    // also checks that a choice is given out as text and not as the number behind the enum.
    EXPECT_EQ(std::get<std::string>(field->read(*a)), "figure");
    EXPECT_EQ(std::get<std::string>(field->read(*b)), "box");
}

TEST(SceneFile, CustomFieldsReadBackAsTheyWereSet) {
    auto e = make_engine();
    // Parsed once and used twice: dumped into the scene text below and compared with what the
    // component gives back, so the two cannot drift apart.
    const nlohmann::json controls = nlohmann::json::parse(
        R"([{"kind":"thumbstick","name":"Stick"},{"kind":"button","name":"Jump","hidden":true}])");
    // The text is cut in two to let the controls in. The tail "}]}]}" closes, in order, the
    // TouchControls component, the component list, object A, the object list and the scene.
    open_scene_text(*e, R"({"objects":[{"name":"A","components":[
      {"type":"Collider","layer":"pickup"},
      {"type":"CharacterMover","layer":"enemy","blocking_layers":["ground","barrier"]},
      {"type":"ProjectileEffect","stopped_by":["barrier","ground"]},
      {"type":"AnimationPlayer","clips":["run","idle"],"fade":0.5},
      {"type":"Animator","parameters":["corre"]},
      {"type":"TouchControls","controls":)" +
                            controls.dump() + "}]}]}");
    // Finds the first component of A with the given type name and reads one field through its
    // description. The field must hold the JSON alternative, or std::get throws. If A has no such
    // component the result is a null JSON value, which equals none of the values expected below.
    const auto read = [&](const char* type, const char* field) {
        for (const auto& c : e->find_object("A")->components())
            if (c->type().name == type)
                return std::get<nlohmann::json>(c->type().find_field(field)->read(*c));
        return nlohmann::json();
    };
    EXPECT_EQ(read("Collider", "layer"), "pickup");
    EXPECT_EQ(read("CharacterMover", "layer"), "enemy");
    // Here the scene's order and the order read back are the same; the ProjectileEffect above
    // lists its layers the other way round, which is what makes its reordering visible.
    EXPECT_EQ(read("CharacterMover", "blocking_layers"), nlohmann::json({"ground", "barrier"}));
    // A shot keeps only the set of layers: they read back in the layer table's order.
    EXPECT_EQ(read("ProjectileEffect", "stopped_by"), nlohmann::json({"ground", "barrier"}));
    EXPECT_EQ(read("AnimationPlayer", "clips"), nlohmann::json({"run", "idle"}));
    // 0.5 is exact in binary, so the comparison holds whether the component keeps a float or a
    // double.
    EXPECT_EQ(read("AnimationPlayer", "fade"), 0.5);
    EXPECT_EQ(read("Animator", "parameters"), nlohmann::json({"corre"}));
    // The whole list must match, and the first control has no "hidden" key: a reader that filled
    // in the default would make the two differ.
    EXPECT_EQ(read("TouchControls", "controls"), controls);
}

TEST(SceneFile, AFailedLoadKeepsTheRunningSceneWhole) {
    auto e = make_engine(fixtures_dir() / "core");
    e->open_scene(0);
    // Counted after scene 0 has opened, so the calls made by that opening are already included and
    // only the failed load could change the number.
    const std::size_t before = probe_calls().size();
    // The text is valid JSON with a well-formed object; the fault lies in the component type, so
    // it is found only after parsing has succeeded.
    EXPECT_THROW(
        open_scene_text(*e, R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})"),
        platform::SceneError);
    EXPECT_EQ(probe_calls().size(), before);  // nothing disabled, nothing created
    EXPECT_EQ(e->scene_index(), 0);
    // "Menu" does not occur in the refused text, so finding it means the objects of the earlier
    // scene are still there.
    EXPECT_NE(e->find_object("Menu"), nullptr);
}

TEST(SceneFile, MissingBuildIndexNamesTheFolder) {
    auto e = make_engine(fixtures_dir() / "core");
    try {
        // Relies on the core fixtures having no scene with build index 7. Should one be added,
        // FAIL records the failure and leaves the test.
        e->open_scene(7);
        FAIL() << "loaded a scene that does not exist";
    } catch (const platform::SceneError& err) {
        EXPECT_NE(std::string(err.what()).find("no scene file for build index 7"),
                  std::string::npos);
    }
}

TEST(SceneFile, ABrokenSceneFileFailsTheProgramWithItsName) {
    TempFile scene(R"({"objects":[{"name":"A","components":[{"type":"FieldProbe"}]}]})");
    // FieldProbe exists only in the tests: the program reports the unknown type.
    const auto r = run_program({"--headless", "--scene", scene.path(), "--frames", "1"});
    EXPECT_EQ(r.exit_code, 1);
    // The place comes after the file's path: in the one-line scene, column 47 is the opening quote
    // of "FieldProbe", the value of "type".
    EXPECT_NE(
        r.err.find(scene.path() + ":1:47: object 0 \"A\": unknown component type \"FieldProbe\""),
        std::string::npos)
        << r.err;
}

// A text that is not JSON is refused with the parser's own account of the fault, at its line
// and column, whatever kind of fault it is; one that is JSON comes back as the tree json::parse
// builds. (The messages are those the reader has always given for these texts.)
TEST(SceneFile, TextThatIsNotJsonIsRefusedWithTheParsersFaultAndItsPlace) {
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The column is usually where the parser had to give up. The cut-short text has 13 characters,
    // so its end is reported at column 14, and the empty text fails at column 1. In "tru" the
    // fault is the line break at column 6, where the "e" was due, and in 12.5e it is the brace at
    // column 31, where a digit was due. The number too large for a double is instead reported at
    // its first digit, column 28.
    const Case cases[] = {
        {"cut short", R"({"objects": [)",
         "test scene:1:14: invalid JSON: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"empty", "",
         "test scene:1:1: invalid JSON: syntax error while parsing value - unexpected end of "
         "input; expected '[', '{', or a literal"},
        {"a comma before the closing brace", "{\"objects\": [],\n \"title\": \"x\", }",
         "test scene:2:16: invalid JSON: syntax error while parsing object key - unexpected '}'; "
         "expected string literal"},
        {"more after the document", R"({"objects": []} x)",
         "test scene:1:17: invalid JSON: syntax error while parsing value - invalid literal; last "
         "read: '\"objects\": []} x'; expected end of input"},
        {"a literal misspelt", "{\"objects\": [\n  tru\n]}",
         "test scene:2:6: invalid JSON: syntax error while parsing value - invalid literal; last "
         "read: '\"objects\": [<U+000A>  tru<U+000A>'"},
        {"a number no double holds", R"({"objects": [{"position": [1e400, 0, 0]}]})",
         "test scene:1:28: invalid JSON: a number too large for a double"},
        {"an escape that does not exist", R"({"title": "\q", "objects": []})",
         "test scene:1:13: invalid JSON: syntax error while parsing value - invalid string: "
         "forbidden character after backslash; last read: '\"\\q'"},
        {"a tab inside a text", "{\"title\": \"a\tb\", \"objects\": []}",
         "test scene:1:13: invalid JSON: syntax error while parsing value - invalid string: "
         "control character U+0009 (HT) must be escaped to \\u0009 or \\t; last read: "
         "'\"a<U+0009>'"},
        {"a comma missing between two objects",
         "{\"objects\": [{\"name\": \"A\"}\n  {\"name\": \"B\"}]}",
         "test scene:2:3: invalid JSON: syntax error while parsing array - unexpected '{'; "
         "expected ']'"},
        {"an exponent without digits", R"({"objects": [], "title": 12.5e})",
         "test scene:1:31: invalid JSON: syntax error while parsing value - invalid number; "
         "expected '+', '-', or digit after exponent; last read: '12.5e}'"},
    };
    for (const auto& c : cases) {
        // Adds the case's name to any failure inside the loop body, which the bare messages would
        // not identify.
        SCOPED_TRACE(c.name);
        try {
            platform::parse_json_text(c.text, "test scene");
            // ADD_FAILURE records the fault and carries on, so the remaining cases still run; FAIL
            // would leave the test.
            ADD_FAILURE() << "accepted";
        } catch (const platform::SceneError& e) {
            // The entire message is compared here, unlike the table of broken scenes, so a change
            // in the parser's wording also fails this test.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    const std::string text =
        R"({"title": "x", "objects": [{"name": "A", "position": [1, -2, 0.5]}]})";
    // The expected tree comes from the library's own parser, so nested lists, a negative number
    // and a fraction are checked without building the tree by hand.
    EXPECT_EQ(platform::parse_json_text(text, "test scene"), nlohmann::json::parse(text));
}
