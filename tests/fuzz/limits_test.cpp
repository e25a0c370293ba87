// The bounds that keep a broken or hostile scene file or input script from exhausting the
// stack or the memory: each ends in one clear message naming the file and the place.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backends/headless/input_script.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::SceneLimits;

namespace {

// Feeds oversized, over-nested and out-of-range text to the scene loader and the input script
// parser, and compares the resulting error text with what the limits predict. Small helpers turn a
// load or parse into a string, either the exception's message or a fixed marker for success, so
// refusals and successes are checked the same way. Inputs and expected messages are both built
// from the limit constants, so changing a limit moves the two together. Columns in the expected
// messages are 1-based and counted by hand from the literal text, so editing an input's prefix
// means recounting its column.
std::string scene_error(const std::string& text) {
    auto e = make_engine();
    try {
        open_scene_text(*e, text);
    } catch (const platform::SceneError& err) {
        return err.what();
    }
    return "(loaded)";
}

// Only InputScriptError becomes text; another exception type escapes and fails the test. The name
// "script" passed here is the prefix that the expected messages begin with.
std::string script_error(const std::string& text) {
    try {
        headless::InputScript::parse(text, "script");
    } catch (const headless::InputScriptError& err) {
        return err.what();
    }
    return "(parsed)";
}

// The brackets close in equal number, so the text stays well-formed JSON at whatever depth:
// nested(2) gives "shape":[[]]. Depth is then the only thing that changes between two calls.
std::string nested(int levels) {
    return R"({"objects":[{"name":"A","components":[{"type":"Visual","shape":)" +
           std::string(levels, '[') + std::string(levels, ']') + "}]}]}";
}

// Joins count copies with commas and no trailing one, as a JSON list needs: many("ab", 3) is
// "ab,ab,ab", 8 bytes out of the 9 reserved. A count of zero gives an empty string.
std::string many(const std::string& item, std::size_t count) {
    std::string out;
    out.reserve(count * (item.size() + 1));
    for (std::size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        out += item;
    }
    return out;
}

}  // namespace

// Each row goes just past one bound, or past what a number type can hold. 1e39 fits a double but
// not a float, so it parses and is refused as a vector component; 1e999 fits neither and is
// refused as JSON.
TEST(SceneLimits, FilesBeyondABoundAreRefusedWithWhatAndWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const std::string depth = std::to_string(SceneLimits::max_nesting);
    const Case cases[] = {
        // Brackets open at column 1 and 13; the one past the limit is named.
        {"nesting", "{\"objects\":" + std::string(SceneLimits::max_nesting, '['),
         "test scene:1:" + std::to_string(12 + SceneLimits::max_nesting - 1) +
             ": nested deeper than " + depth + " levels"},
        {"nesting of objects in objects",
         [] {
             std::string t = "{\"objects\":[";
             // Each round opens an object and a list, so 40 rounds add 80 levels to the 2 already
             // open. The row therefore relies on a nesting limit below 82.
             for (int i = 0; i < 40; ++i) t += "{\"name\":\"n\",\"children\":[";
             for (int i = 0; i < 40; ++i) t += "]}";
             return t + "]}";
         }(),
         "nested deeper than " + depth + " levels"},
        {"size", std::string(SceneLimits::max_file_bytes + 1, ' '),
         "test scene: the file is too large (" + std::to_string(SceneLimits::max_file_bytes + 1) +
             " bytes; at most " + std::to_string(SceneLimits::max_file_bytes) + ")"},
        {"objects",
         "{\"objects\":[" + many("{\"name\":\"a\"}", SceneLimits::max_objects + 1) + "]}",
         // The column of the first object too many: 12 bytes before the list, 13 an object.
         "test scene:1:" + std::to_string(12 + SceneLimits::max_objects * 13 + 1) + ": object " +
             std::to_string(SceneLimits::max_objects) + ": more than " +
             std::to_string(SceneLimits::max_objects) + " objects in one file"},
        {"template objects count too",
         "{\"templates\":[{\"name\":\"t\",\"children\":[" +
             many("{\"name\":\"c\"}", SceneLimits::max_objects) +
             "]}],\"objects\":[{\"name\":\"a\"}]}",
         "more than " + std::to_string(SceneLimits::max_objects) + " objects in one file"},
        {"components",
         "{\"objects\":[{\"name\":\"a\",\"components\":[" +
             many("{\"type\":\"Visual\"}", SceneLimits::max_components + 1) + "]}]}",
         // 38 bytes before the list, 18 a component.
         "test scene:1:" + std::to_string(38 + SceneLimits::max_components * 18 + 1) +
             ": object 0 \"a\": more than " + std::to_string(SceneLimits::max_components) +
             " components in one file"},
        {"a number no float holds", R"({"objects":[{"name":"A","position":[1e39,0,0]}]})",
         "object 0 \"A\", \"position\": expected a vector of three numbers, got [1e+39,0,0]"},
        {"a number no double holds", R"({"objects":[{"name":"A","position":[1e999,0,0]}]})",
         "test scene:1:37: invalid JSON: a number too large for a double"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A substring search, since some rows give only the part of the message after the
        // position. The second scene_error call runs only when the check fails, to print the whole
        // message.
        EXPECT_NE(scene_error(c.text).find(c.message), std::string::npos) << scene_error(c.text);
    }
    // At the limits themselves everything loads.
    // nested(n) opens five levels of its own around the n brackets.
    EXPECT_EQ(scene_error(nested(SceneLimits::max_nesting - 5)).find("nested"), std::string::npos);
    // One bracket more makes max_nesting + 1 levels, which pins the bound from the other side.
    EXPECT_NE(scene_error(nested(SceneLimits::max_nesting - 4)).find("nested deeper"),
              std::string::npos);
    EXPECT_EQ(
        scene_error("{\"objects\":[" + many("{\"name\":\"a\"}", SceneLimits::max_objects) + "]}"),
        "(loaded)");
}

TEST(SceneLimits, LongValuesAreCutInMessagesAtAWholeCharacter) {
    // The quote and 78 plain characters, then a two-byte one across the cut at 80 bytes.
    std::string value = "\"";
    // The quote and the 78 plain characters fill 79 bytes, so the two-byte character takes bytes
    // 80 and 81. Cutting at exactly 80 would leave its first byte alone, which is invalid UTF-8;
    // the expected text therefore stops at 79.
    value.append(78, 'x').append("\xc3\xb1").append(500, 'y').append("\"");
    const std::string message =
        scene_error(R"({"objects":[{"name":"A","position":)" + value + "}]}");
    EXPECT_NE(message.find("got \"" + std::string(78, 'x') + "..."), std::string::npos) << message;
    // Neither half of the split character may remain, and the tail after it must be gone too.
    EXPECT_EQ(message.find('\xc3'), std::string::npos);
    EXPECT_EQ(message.find("yyy"), std::string::npos);
}

// The file holds only spaces, which is not valid JSON, so parsing it would end in a syntax error.
// Getting the size message instead shows that the size is checked ahead of the parse.
TEST(SceneLimits, AFileTooLargeIsRefusedBeforeItIsRead) {
    TempFile file(std::string(SceneLimits::max_file_bytes + 1, ' '));
    auto e = make_engine();
    try {
        platform::parse_scene_file(file.path(), e->load_context());
        FAIL() << "loaded";
    } catch (const platform::SceneError& err) {
        EXPECT_EQ(std::string(err.what()), file.path() + ": the file is too large (" +
                                               std::to_string(SceneLimits::max_file_bytes + 1) +
                                               " bytes; at most " +
                                               std::to_string(SceneLimits::max_file_bytes) + ")");
    }
}

TEST(InputScriptLimits, ScriptsBeyondABoundAreRefusedWithWhatAndWhere) {
    using headless::InputScript;
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    // The text around the x's is 22 bytes, so this line is max_line_bytes + 22 long. Its row puts
    // a valid line first, to show that the reported line number is counted and not fixed at 1.
    const std::string long_line =
        "{\"frame\":1,\"click\":\"" + std::string(InputScript::max_line_bytes, 'x') + "\"}";
    const Case cases[] = {
        {"line length", "{\"frame\":1,\"dt\":0}\n" + long_line + "\n",
         "script:2: the line is longer than " + std::to_string(InputScript::max_line_bytes) +
             " bytes"},
        {"size", std::string(InputScript::max_bytes + 1, '\n'),
         "script: the input script is too large (" + std::to_string(InputScript::max_bytes + 1) +
             " bytes; at most " + std::to_string(InputScript::max_bytes) + ")"},
        {"a number no float holds", "{\"frame\":3,\"dt\":1e39}",
         "script:1:17: \"dt\" must be a number"},
        {"a pointer no float holds",
         "{\"frame\":3,\"pointer\":1,\"phase\":\"down\",\"x\":-1e39,\"y\":0}",
         "script:1:43: \"x\" must be a number"},
        {"a number no double holds", "{\"frame\":3,\"dt\":1e999}",
         "script:1:17: a number is too large: {\"frame\":3,\"dt\":1e999}"},
        {"a long broken line is cut", "{\"frame\":" + std::string(200, '9') + "x}",
         "script:1:210: not a JSON object: {\"frame\":" + std::string(71, '9') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared here, so the excerpt's length matters: in the last row
        // {"frame": is 9 bytes and 71 nines bring it to 80 before the dots, while the stray x sits
        // at column 9 + 200 + 1 = 210.
        EXPECT_EQ(script_error(c.text), c.message);
    }
    // Taking off the 22 bytes of surrounding text makes the line exactly max_line_bytes long,
    // which must still parse: the bound is inclusive.
    EXPECT_EQ(script_error("{\"frame\":1,\"click\":\"" +
                           std::string(InputScript::max_line_bytes - 22, 'x') + "\"}"),
              "(parsed)");
}
