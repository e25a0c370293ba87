/*
 * Checks the device's small settings store by writing real files in a scratch folder and loading
 * them again. Settings live in memory from load() on and reach the disk with save(), so a second
 * load() is what proves that something was stored. Problems go to a stream handed in by the
 * caller, and the tests read it to see what was said. The last test covers where the file is
 * placed, which depends on two environment variables.
 */
#include "platform/core/device_prefs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using platform::DevicePrefs;
namespace fs = std::filesystem;

namespace {
// The process id keeps test runs at the same time apart, and removing the folder clears what an
// earlier run left. The folder is not created: a test that needs it makes it, and otherwise save()
// has to.
fs::path scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("trinchera-prefs-" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    return dir;
}
}  // namespace

TEST(DevicePrefs, SettingsSurviveASaveAndALoad) {
    const fs::path file = scratch("round") / "trinchera" / "prefs.json";
    std::ostringstream warnings;
    DevicePrefs prefs = DevicePrefs::load(file, warnings);
    // The fallback is true here and false after reloading, so the second answer cannot come from a
    // fallback.
    EXPECT_TRUE(prefs.get_bool("audio.muted", true));  // a missing file gives the defaults
    prefs.set_bool("audio.muted", true);
    prefs.set_number("controls.opacity", 0.5);
    prefs.set_string("controls.layout", "left");
    ASSERT_TRUE(prefs.save(warnings)) << warnings.str();
    // No temporary file may stay beside the saved one.
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));

    const DevicePrefs again = DevicePrefs::load(file, warnings);
    EXPECT_TRUE(again.get_bool("audio.muted", false));
    EXPECT_EQ(again.get_number("controls.opacity", 1.0), 0.5);
    EXPECT_EQ(again.get_string("controls.layout", "right"), "left");
    // A value of another kind than asked gives the fallback.
    EXPECT_EQ(again.get_number("audio.muted", 7.0), 7.0);
    EXPECT_EQ(again.get_string("controls.opacity", "x"), "x");
    EXPECT_TRUE(warnings.str().empty()) << warnings.str();
}

// The sound and the touch controls each keep a store of the same device: a save by one keeps
// what the other saved after both were loaded.
TEST(DevicePrefs, TwoStoresOfOneDeviceKeepEachOthersChoices) {
    const fs::path file = scratch("two") / "prefs.json";
    std::ostringstream warnings;
    // Both are loaded while no file exists, so neither has seen the other's setting when it saves.
    DevicePrefs sound = DevicePrefs::load(file, warnings);
    DevicePrefs controls = DevicePrefs::load(file, warnings);
    sound.set_bool("audio.muted", true);
    ASSERT_TRUE(sound.save(warnings)) << warnings.str();
    controls.set_string("controls.layout", "left");
    ASSERT_TRUE(controls.save(warnings)) << warnings.str();
    // The value ends where it was at the last save. This save, too, must keep the layout that the
    // other store has written since.
    sound.set_bool("audio.muted", false);
    sound.set_bool("audio.muted", true);
    ASSERT_TRUE(sound.save(warnings)) << warnings.str();

    const DevicePrefs kept = DevicePrefs::load(file, warnings);
    EXPECT_TRUE(kept.get_bool("audio.muted", false));
    EXPECT_EQ(kept.get_string("controls.layout", "right"), "left");
    EXPECT_TRUE(warnings.str().empty()) << warnings.str();
}

TEST(DevicePrefs, ABrokenFileGivesTheDefaultsAndIsKept) {
    const fs::path dir = scratch("broken");
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";
    // One text is cut off and does not parse; the other is valid JSON but a list instead of an
    // object.
    for (const char* text : {"{\"audio.muted\": tru", "[true]"}) {
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // load() reads it.
        std::ofstream(file) << text;
        std::ostringstream warnings;
        const DevicePrefs prefs = DevicePrefs::load(file, warnings);
        EXPECT_FALSE(prefs.get_bool("audio.muted", false));
        EXPECT_NE(warnings.str().find(file.string()), std::string::npos) << warnings.str();
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    }
}

TEST(DevicePrefs, APlaceThatCannotBeWrittenIsSaid) {
    const fs::path dir = scratch("blocked");
    fs::create_directories(dir);
    // A plain file in the folder's place makes creating the folder fail whatever rights the test
    // runs with.
    std::ofstream(dir / "trinchera") << "a file where the folder should be";
    std::ostringstream warnings;
    DevicePrefs prefs = DevicePrefs::load(dir / "trinchera" / "prefs.json", warnings);
    prefs.set_bool("audio.muted", true);
    EXPECT_FALSE(prefs.save(warnings));
    EXPECT_NE(warnings.str().find((dir / "trinchera").string()), std::string::npos)
        << warnings.str();

    std::ostringstream nowhere;
    // With an empty path there is nowhere to save to, and save() reports that instead of failing
    // silently.
    EXPECT_FALSE(DevicePrefs::load({}, nowhere).save(nowhere));
    EXPECT_NE(nowhere.str().find("no place"), std::string::npos);
}

TEST(DevicePrefs, TheFileFollowsTheConfigFolder) {
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const char* old_home = std::getenv("HOME");
    // Copied before the first setenv(), which may invalidate the text that getenv() returned.
    // Afterwards the old pointers serve just to tell an unset variable from an empty one.
    const std::string saved = old_config ? old_config : "", saved_home = old_home ? old_home : "";
    setenv("XDG_CONFIG_HOME", "/some/config", 1);
    EXPECT_EQ(DevicePrefs::default_file(), fs::path("/some/config/trinchera/prefs.json"));
    // A relative path in this variable is ignored, and the folder falls back to .config under
    // HOME.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DevicePrefs::default_file(), fs::path("/home/player/.config/trinchera/prefs.json"));
    // The variables belong to the whole process, so later tests would see the changes. One that
    // was unset is removed again, not set to an empty text.
    if (old_config)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (old_home)
        setenv("HOME", saved_home.c_str(), 1);
    else
        unsetenv("HOME");
}
