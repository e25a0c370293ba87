#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/fixture.hpp"

using namespace testing_support;
using nlohmann::json;

namespace {

// The timed components and the turning weapon in the real program, read back from its trace.
TEST(HeadlessRange, RemovalsAndTurnsShowInTheTrace) {
    TempFile trace("", ".jsonl");
    const auto r =
        run_program({"--headless", "--scene", (fixtures_dir() / "combat/range.json").string(),
                     "--frames", "12", "--dt", "0.25", "--trace", trace.path()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto lines = read_lines(trace.path());
    ASSERT_EQ(lines.size(), 12u);

    std::map<std::string, int> id_of;
    const json first = json::parse(lines[0]);
    for (const auto& o : first["objects"]) id_of[o["name"]] = o["id"];
    std::map<int, std::uint64_t> removed_in;  // object id -> frame
    for (const auto& line : lines) {
        const json frame = json::parse(line);
        for (const auto& e : frame["events"])
            if (e["type"] == "remove") removed_in[e["id"].get<int>()] = frame["frame"];
    }
    // SelfDestruct 0 goes at the end of its first frame (the fourth object of the file, id 4);
    // DestorySelf waits for frame 10.
    EXPECT_EQ(id_of.count("Flash"), 0u);
    EXPECT_EQ(removed_in.at(4), 1u);
    EXPECT_EQ(removed_in.at(id_of.at("Smoke")), 10u);
    EXPECT_EQ(removed_in.size(), 2u);

    auto object = [&](std::size_t line, const std::string& name) {
        const json frame = json::parse(lines.at(line));
        for (const auto& o : frame["objects"])
            if (o["name"] == name) return o;
        return json();
    };
    // The weapon snapped in frame 1: its back points at the target.
    const json weapon = object(0, "Weapon");
    ASSERT_FALSE(weapon.is_null());
    const double len = std::sqrt(4.0 * 4.0 + 3.0 * 3.0);
    EXPECT_NEAR(weapon["forward"][0].get<double>(), -4.0 / len, 1e-5);
    EXPECT_NEAR(weapon["forward"][2].get<double>(), -3.0 / len, 1e-5);
    // 360 degrees per second about its own y in 0.25 s frames: a quarter turn each frame.
    EXPECT_NEAR(object(0, "Coin")["forward"][0].get<double>(), 1.0, 1e-5);
    EXPECT_NEAR(object(1, "Coin")["forward"][2].get<double>(), -1.0, 1e-5);
}

}  // namespace
