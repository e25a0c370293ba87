// Where a value stands in a JSON text: what a message's line and column come from.
#include "platform/core/json_text.hpp"

#include <gtest/gtest.h>

using namespace platform::json_text;

// The path is followed through the raw text, because a parsed value no longer knows where it
// stood.
TEST(JsonText, FindsTheValueAtAPath) {
    struct Case {
        const char* name;
        std::string text;
        // A text step enters an object by key, a number step a list by index from 0; an empty path
        // means the root.
        std::vector<Step> path;
        // True asks for the place of the member's key instead of its value.
        bool key;
        std::string at;  // the text from the found offset on ("" when nothing is found)
    };
    const Case cases[] = {
        {"the root", " [1]", {}, false, "[1]"},
        {"a key", R"({"a": 1, "b": [2, 3]})", {std::string("b")}, false, "[2, 3]}"},
        {"the key itself", R"({"a": 1, "b": [2, 3]})", {std::string("b")}, true, R"("b": [2, 3]})"},
        {"an index",
         R"({"b": [2, {"c": "x"}]})",
         {std::string("b"), std::size_t{1}, std::string("c")},
         false,
         R"("x"}]})"},
        {"brackets and quotes inside texts",
         R"({"a": "[{\"b\": 1", "b": {"}": 2}})",
         {std::string("b"), std::string("}")},
         false,
         "2}}"},
        {"the last of a key given twice", R"({"a": 1, "a": 2})", {std::string("a")}, false, "2}"},
        {"an escaped key", R"({"\u0061": 5})", {std::string("a")}, false, "5}"},
        {"across lines",
         "{\n  \"a\":\n    [\n 1,\n 2]}",
         {std::string("a"), std::size_t{1}},
         false,
         "2]}"},
        {"after a byte order mark", "\xEF\xBB\xBF{\"a\": 7}", {std::string("a")}, false, "7}"},
        {"a key that is not there", R"({"a": 1})", {std::string("b")}, false, ""},
        {"an index past the end", "[1, 2]", {std::size_t{2}}, false, ""},
        {"a key into a list", "[1, 2]", {std::string("a")}, false, ""},
    };
    for (const auto& c : cases) {
        // The rest of the text from the offset on shows the exact starting byte and reads better
        // in a failure than a number.
        const auto offset = offset_of(c.text, c.path, c.key);
        EXPECT_EQ(offset ? c.text.substr(*offset) : std::string(), c.at) << c.name;
    }
}

TEST(JsonText, LineAndColumnCountFromOne) {
    const std::string text = "{\n  \"a\": 1,\n\n  \"b\": 2}";
    EXPECT_EQ(line_and_column(text, 0), "1:1");
    EXPECT_EQ(line_and_column(text, text.find("\"a\"")), "2:3");
    // The empty third line counts, and the 2 follows seven characters on the fourth.
    EXPECT_EQ(line_and_column(text, text.find('2')), "4:8");
    // A line break is the last column of its line; the next byte starts the next line; an
    // offset past the end is the end's.
    EXPECT_EQ(line_and_column(text, 1), "1:2");
    EXPECT_EQ(line_and_column(text, 2), "2:1");
    EXPECT_EQ(line_and_column(text, text.find("\n\n") + 1), "3:1");
    EXPECT_EQ(line_and_column(text, text.size() + 5), "4:10");
}

TEST(JsonText, PathOfAParsedValue) {
    const auto root =
        nlohmann::json::parse(R"({"objects": [{"name": "A"}, {"name": "B", "p": [0, 1]}]})");
    // The value has to be a reference into root: it is found by being that very element, not by
    // being equal to it.
    const auto path = path_to(root, root["objects"][1]["p"][1]);
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, (std::vector<Step>{std::string("objects"), std::size_t{1}, std::string("p"),
                                        std::size_t{1}}));
    // Equal to the 1 inside root but a separate object, so no path leads to it.
    const nlohmann::json elsewhere = 1;
    EXPECT_FALSE(path_to(root, elsewhere));
}
