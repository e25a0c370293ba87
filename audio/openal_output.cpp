#include "audio/openal_output.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <vector>

#include "audio/synth.hpp"

#ifdef __EMSCRIPTEN__
// emscripten's OpenAL suspends and resumes the page's audio context with these.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
#endif

namespace audio {
namespace {
// About 33 ms a buffer; playing starts with three queued and never more than six are
// waiting, so the sound follows the game by a tenth to a fifth of a second.
constexpr std::size_t kChunkFrames = kSampleRate / 30;
constexpr int kBuffers = 6;
constexpr int kStartAt = 3;
}  // namespace

struct OpenAlOutput::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[kBuffers] = {};
    std::vector<ALuint> free;
    std::vector<std::int16_t> pending;
    bool paused = false;

    ~Device() {
        if (context) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
            alDeleteSources(1, &source);
            alDeleteBuffers(kBuffers, buffers);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }
};

std::unique_ptr<OpenAlOutput> OpenAlOutput::open(std::ostream& warnings) {
    auto d = std::make_unique<Device>();
    d->device = alcOpenDevice(nullptr);
    if (!d->device) {
        warnings << "trinchera: no sound device; playing without sound\n";
        return nullptr;
    }
    d->context = alcCreateContext(d->device, nullptr);
    if (!d->context || !alcMakeContextCurrent(d->context)) {
        warnings << "trinchera: the sound device would not start; playing without sound\n";
        return nullptr;
    }
    alGetError();
    alGenSources(1, &d->source);
    alGenBuffers(kBuffers, d->buffers);
    if (alGetError() != AL_NO_ERROR) {
        warnings << "trinchera: the sound device has no room for the game's sound; playing without "
                    "sound\n";
        return nullptr;
    }
    d->free.assign(d->buffers, d->buffers + kBuffers);
    return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(d)));
}

OpenAlOutput::OpenAlOutput(std::unique_ptr<Device> device) : device_(std::move(device)) {}
OpenAlOutput::~OpenAlOutput() = default;

void OpenAlOutput::write(const std::vector<std::int16_t>& stereo) {
    Device& d = *device_;
    if (d.paused) return;
    d.pending.insert(d.pending.end(), stereo.begin(), stereo.end());
    if (d.pending.size() < kChunkFrames * 2) return;

    ALint processed = 0;
    alGetSourcei(d.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint b = 0;
        alSourceUnqueueBuffers(d.source, 1, &b);
        d.free.push_back(b);
    }
    if (d.free.empty()) {
        // The game runs ahead of the device: this piece is dropped rather than heard late.
        d.pending.clear();
        return;
    }
    const ALuint b = d.free.back();
    d.free.pop_back();
    alBufferData(b, AL_FORMAT_STEREO16, d.pending.data(),
                 static_cast<ALsizei>(d.pending.size() * sizeof(std::int16_t)), kSampleRate);
    alSourceQueueBuffers(d.source, 1, &b);
    d.pending.clear();

    ALint state = 0, queued = 0;
    alGetSourcei(d.source, AL_SOURCE_STATE, &state);
    alGetSourcei(d.source, AL_BUFFERS_QUEUED, &queued);
    // Starts, and starts again after running dry, once a few pieces wait.
    if (state != AL_PLAYING && queued >= kStartAt) alSourcePlay(d.source);
}

void OpenAlOutput::set_paused(bool paused) {
    Device& d = *device_;
    if (paused == d.paused) return;
    d.paused = paused;
#ifdef __EMSCRIPTEN__
    if (paused)
        emscripten_alcDevicePauseSOFT(d.device);
    else
        emscripten_alcDeviceResumeSOFT(d.device);
#else
    if (paused)
        alSourcePause(d.source);
    else
        alSourcePlay(d.source);
#endif
}

}  // namespace audio
