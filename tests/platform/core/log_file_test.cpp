/*
 * Drives a size-limited log through its stream and then reads the files left on disk. Each test
 * works in a folder of its own process, emptied on entry and removed on exit, and destroys the log
 * object before reading anything back.
 */
#include "platform/core/log_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/fixture.hpp"

namespace fs = std::filesystem;
using platform::RotatingLogFile;

namespace {

struct Folder {
    // The process id keeps test programs running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("trinchera-log-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

}  // namespace

TEST(RotatingLogFile, PastItsLimitTheLogStartsAgainAndKeepsOnePreviousFile) {
    Folder f;
    const fs::path file = f.dir / "game.log";
    {
        RotatingLogFile log(file, 100);
        // 43 lines of 23 or 24 bytes come to 1022 bytes, so a limit of 100 is passed many times.
        for (int i = 0; i < 43; ++i) log.stream() << "line " << i << " of the game log\n";
    }
    const fs::path previous = RotatingLogFile::previous_file(file);
    ASSERT_TRUE(fs::exists(previous));
    const auto older = testing_support::read_lines(previous.string());
    const auto newer = testing_support::read_lines(file.string());
    // A file ends at the first whole line past the limit; lines are never split.
    EXPECT_LE(fs::file_size(previous), 100u + 25u);
    ASSERT_FALSE(newer.empty());
    EXPECT_EQ(newer.back(), "line 42 of the game log");
    ASSERT_FALSE(older.empty());
    // The two files hold the latest lines, one after the other, with none missing between.
    const std::string first_newer = newer.front();
    // "line " is five characters; stoi stops at the space after the number.
    const int at = std::stoi(first_newer.substr(5));
    EXPECT_EQ(older.back(), "line " + std::to_string(at - 1) + " of the game log");
    EXPECT_EQ(at + static_cast<int>(newer.size()), 43);
}

TEST(RotatingLogFile, ANewRunKeepsThePreviousRunsLog) {
    Folder f;
    const fs::path file = f.dir / "game.log";
    { RotatingLogFile(file).stream() << "first run\n"; }
    { RotatingLogFile(file).stream() << "second run\n"; }
    EXPECT_EQ(testing_support::read_lines(RotatingLogFile::previous_file(file).string()),
              std::vector<std::string>{"first run"});
    EXPECT_EQ(testing_support::read_lines(file.string()), std::vector<std::string>{"second run"});
}
