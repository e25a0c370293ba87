#pragma once
// Every sound and every piece of music, synthesised once at start-up from the sound data.
#include <map>
#include <string>
#include <string_view>

#include "audio/mixer.hpp"
#include "audio/sound_data.hpp"

namespace audio {

class SoundBank {
  public:
    explicit SoundBank(const AudioData& data);
    const Clip* sound(std::string_view name) const;
    const Clip* music(std::string_view name) const;
    std::size_t total_samples() const;

  private:
    std::map<std::string, Clip, std::less<>> sounds_;
    std::map<std::string, Clip, std::less<>> music_;
};

// The music's steps played by its instruments; a loop's tails wrap round to its start, so
// it joins without a seam.
std::vector<float> render_music(const Music& music,
                                const std::map<std::string, SoundParams>& sounds);

}  // namespace audio
