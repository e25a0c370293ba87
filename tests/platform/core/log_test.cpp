// What the game log writes: each line escaped and bounded, whether it needed escaping or not.
#include "platform/core/log.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/events.hpp"
#include "platform/core/json_line.hpp"
#include "platform/core/load_error.hpp"

namespace {

TEST(LogLines, EveryLineComesOutAsItsEscapedForm) {
    // Lines that are their own escaped form go out untouched; one byte more, or one byte that
    // is not printable ASCII, and the line is escaped and cut like any other.
    const std::size_t max = platform::Log::kMaxLineBytes;
    const std::string lines[] = {
        "",
        "maquina1Truemaquina2False",
        " ~ \"quoted\" and \\ back",
        std::string(max, 'x'),
        std::string(max + 1, 'x'),
        "delete\x7fhere",
        "unit\x1fseparator",
        "tab\there",
        "ñandú",
        "\xff bytes",
    };
    for (const std::string& text : lines) {
        platform::EventLog events;
        events.set_enabled(true);
        platform::Log log(events);
        std::ostringstream sink;
        log.set_sink(&sink);
        log.write(text);
        const std::string expected = platform::escaped(text, max);
        EXPECT_EQ(sink.str(), expected + "\n") << text.substr(0, 40);
        ASSERT_EQ(events.frame_events().size(), 1u);
        EXPECT_EQ(events.frame_events()[0],
                  platform::JsonLine().field("type", "log").field("line", expected).str())
            << text.substr(0, 40);
    }
}

TEST(Diagnostics, EachMessageIsToldOnceUntilWhatWasToldIsForgotten) {
    platform::EventLog events;
    platform::Diagnostics diagnostics(events);
    std::ostringstream sink;
    diagnostics.set_sink(&sink);
    EXPECT_TRUE(diagnostics.report("a fault"));
    EXPECT_FALSE(diagnostics.report("a fault"));
    EXPECT_TRUE(diagnostics.report("another"));
    diagnostics.forget_told();
    EXPECT_TRUE(diagnostics.report("a fault"));
    EXPECT_FALSE(diagnostics.report("a fault"));
    EXPECT_EQ(sink.str(), "trinchera: a fault\ntrinchera: another\ntrinchera: a fault\n");
}

}  // namespace
