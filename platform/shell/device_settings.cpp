/*
 * Loads the kept layout and vibration switch into the shell, then installs the callback that
 * writes both back.
 */
#include "platform/shell/device_settings.hpp"

namespace platform::shell {

void use_device_settings(Shell& shell, Engine& engine, std::shared_ptr<DevicePrefs> prefs,
                         std::ostream& warnings) {
    PlayerLayout layout = PlayerLayout::device_default();
    const std::string kept = prefs->get_string(kLayoutKey, "");
    if (!kept.empty()) {
        std::string problem;
        const auto parsed =
            PlayerLayout::from_json(nlohmann::json::parse(kept, nullptr, false), problem);
        if (parsed)
            layout = *parsed;
        else
            warnings << "trinchera: the kept control layout (\"" << kLayoutKey
                     << "\") is not used: " << problem << "\n";
    }
    shell.set_player_layout(engine, layout);
    shell.set_vibration(prefs->get_bool(kVibrationKey, true));
    std::ostream* out = &warnings;
    // The callback outlives this call. It shares ownership of prefs but only points at the stream,
    // which must therefore live for as long as the shell can save its settings.
    shell.on_settings_saved = [prefs, out](const PlayerLayout& l, bool vibration) {
        prefs->set_string(kLayoutKey, l.to_json().dump());
        prefs->set_bool(kVibrationKey, vibration);
        prefs->save(*out);
    };
}

}  // namespace platform::shell
