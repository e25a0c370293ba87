#include "app/sound.hpp"

namespace app {

void GameSound::finish() {
    if (wav) wav->close();
}

std::unique_ptr<GameSound> start_sound(const Options& options, const std::filesystem::path& assets,
                                       platform::Engine& engine, bool windowed, std::ostream& err) {
    if (!windowed && options.audio_out.empty()) return nullptr;
    // A window over an assets folder without sound data plays on, silently, and says so;
    // --audio-out asks for sound, so there it is an error.
    std::error_code ec;
    if (options.audio_out.empty() &&
        !std::filesystem::exists(audio::AudioDirector::data_file(assets), ec)) {
        err << "trinchera: no sound data at " << audio::AudioDirector::data_file(assets).string()
            << "; playing without sound\n";
        return nullptr;
    }
    auto sound = std::make_unique<GameSound>();
    sound->director = audio::AudioDirector::from_assets(assets);
    if (!options.audio_out.empty()) {
        sound->wav = std::make_unique<audio::WavWriter>(options.audio_out);
        sound->director->add_sink(sound->wav.get());
    }
    if (windowed) {
        sound->prefs = platform::DevicePrefs::load(platform::DevicePrefs::default_file(), err);
        sound->director->use_prefs(&sound->prefs, &err);
        sound->device = audio::OpenAlOutput::open(err);
        if (sound->device) sound->director->add_sink(sound->device.get());
    }
    sound->director->attach(engine);
    return sound;
}

}  // namespace app
