#pragma once
// The game's sound for one run: the director, and where its mix goes (a WAV file for
// --audio-out, the sound device when playing in a window).
#include <memory>
#include <ostream>

#include "app/options.hpp"
#include "audio/director.hpp"
#include "audio/openal_output.hpp"
#include "audio/wav_writer.hpp"
#include "platform/core/device_prefs.hpp"
#include "platform/core/engine.hpp"

namespace app {

struct GameSound {
    platform::DevicePrefs prefs;
    std::unique_ptr<audio::WavWriter> wav;
    std::unique_ptr<audio::OpenAlOutput> device;
    std::unique_ptr<audio::AudioDirector> director;
    // Completes the WAV file; throws when it could not be written.
    void finish();
};

// Nothing without a window or --audio-out: the headless runner stays silent and as fast as
// before. In a window the mute choice is the device's (kept in its settings file).
std::unique_ptr<GameSound> start_sound(const Options& options, const std::filesystem::path& assets,
                                       platform::Engine& engine, bool windowed, std::ostream& err);

}  // namespace app
