#pragma once
// Small settings of the player's device (mute, vibration, control layout), kept between runs.
// They are never game state: nothing the logic reads, hashes or traces comes from here.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

// Small settings of the player's device, kept between runs: never game state.
class DevicePrefs {
  public:
    // Natively $XDG_CONFIG_HOME/trinchera/prefs.json (~/.config/trinchera/ when unset);
    // empty when neither variable gives a place. In the browser, local storage.
    static std::filesystem::path default_file();
    // A missing file gives the defaults; a broken one gives the defaults and one line on
    // `warnings` naming the file (nothing is lost: it is only rewritten on the next save).
    static DevicePrefs load(const std::filesystem::path& file, std::ostream& warnings);
    bool get_bool(std::string_view key, bool fallback) const;
    double get_number(std::string_view key, double fallback) const;
    std::string get_string(std::string_view key, std::string_view fallback) const;
    void set_bool(std::string_view key, bool value);
    void set_number(std::string_view key, double value);
    void set_string(std::string_view key, std::string_view value);
    // Writes atomically (temporary file, then rename); false with a message when it cannot.
    // Only the keys set through this store are written over what the file holds now, so two
    // stores of one device (the sound's and the controls') never undo each other's choices.
    bool save(std::ostream& warnings) const;

    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;  // empty: kept for this run only
    nlohmann::json values_ = nlohmann::json::object();
    nlohmann::json changed_ = nlohmann::json::object();  // the keys set since the load
};

}  // namespace platform
