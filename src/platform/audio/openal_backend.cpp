/*
 * Turns voice calls into OpenAL calls on one device and one context. The constructor opens both or
 * throws; afterwards errors are logged and the call simply has no sound. Callers hold plain voice
 * numbers, which are looked up in a map, and a number not found there is ignored. Starting a voice
 * uploads its clip if no buffer for it exists yet, and the voice then holds the clip so that the
 * buffer cannot be purged while attached.
 */
#include "platform/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

#include "platform/core/log.h"

namespace eng {

namespace {

const char* AlErrorText(ALenum e) {
    switch (e) {
        case AL_INVALID_NAME: return "invalid name";
        case AL_INVALID_ENUM: return "invalid enum";
        case AL_INVALID_VALUE: return "invalid value";
        case AL_INVALID_OPERATION: return "invalid operation";
        case AL_OUT_OF_MEMORY: return "out of memory";
        default: return "unknown error";
    }
}

// Logs the pending OpenAL error, if any; answers true when there was none.
bool Check(const char* what) {
    // OpenAL keeps an error until it is read, and reading clears it, so one check covers the calls
    // since the previous one. An error left unread would be blamed on the next operation checked.
    ALenum e = alGetError();
    if (e == AL_NO_ERROR) return true;
    Log::Errorf("Audio (OpenAL): {} failed: {}", what, AlErrorText(e));
    return false;
}

struct DeviceCloser {
    void operator()(ALCdevice* d) const { alcCloseDevice(d); }
};
struct ContextDestroyer {
    void operator()(ALCcontext* c) const {
        // A context should not be current when it is destroyed, so it is released first.
        if (alcGetCurrentContext() == c) alcMakeContextCurrent(nullptr);
        alcDestroyContext(c);
    }
};

// Looking for a device, the sound libraries (ALSA, OpenAL Soft) write their own lines
// to stderr. They are held back so that a missing device makes one message, which
// carries the libraries' last word; when a device opens, they are passed on as they were.
class StderrCapture {
public:
    StderrCapture() {
        // Text already buffered must reach the real stderr before the descriptor is switched, or
        // it would land in the capture.
        std::fflush(stderr);
        file_.reset(std::tmpfile());
        // Without a temporary file nothing is redirected: saved_ stays -1 and Finish answers an
        // empty text.
        if (!file_) return;
        saved_ = dup(STDERR_FILENO);
        if (saved_ < 0 || dup2(fileno(file_.get()), STDERR_FILENO) < 0) Restore();
    }
    ~StderrCapture() { Restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Puts stderr back and answers what was written meanwhile.
    std::string Finish() {
        // Restoring first flushes stderr into the file, so the text read below is complete.
        Restore();
        std::string text;
        if (!file_) return text;
        std::rewind(file_.get());
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_.get())) > 0) text.append(buf, n);
        file_.reset();
        return text;
    }

private:
    void Restore() {
        // -1 means stderr is in place, which lets Finish and the destructor both call this.
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    struct Closer {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<FILE, Closer> file_;
    int saved_ = -1;
};

// OpenAL Soft's own last error line ("AL lib: (EE) ..."), without its prefix.
std::string LastLibraryError(const std::string& text) {
    // Later matches replace earlier ones. The prefix is 13 characters long, so "AL lib: (EE) no
    // card" gives "no card"; without a match the answer is empty.
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line))
        if (line.rfind("AL lib: (EE) ", 0) == 0) last = line.substr(13);
    return last;
}

}  // namespace

struct OpenALBackend::Impl {
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };
    struct Voice {
        ALuint source = 0;
        AudioClipRef clip;  // keeps the buffer's clip alive while attached
    };

    // Declared in this order so that the context goes before its device.
    std::unique_ptr<ALCdevice, DeviceCloser> device;
    std::unique_ptr<ALCcontext, ContextDestroyer> context;
    std::string deviceName;
    // Keyed by address without owning the clip; the weak reference in the entry tells whether that
    // clip still exists.
    std::map<const AudioClip*, Buffer> buffers;
    std::map<int, Voice> voices;
    // Numbers count up from 1 and are not reused, so a stale number finds nothing instead of
    // another source's voice.
    int nextVoice = 1;

    Voice* Find(int voice) {
        auto it = voices.find(voice);
        return it == voices.end() ? nullptr : &it->second;
    }

    // Buffers of clips nobody holds any more are not attached to any source (a voice
    // holds its clip), so they can go.
    void PurgeBuffers() {
        for (auto it = buffers.begin(); it != buffers.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.id);
                it = buffers.erase(it);
            } else {
                ++it;
            }
        }
        Check("deleting buffers");
    }

    ALuint BufferOf(const AudioClipRef& clip) {
        auto it = buffers.find(clip.get());
        // A dead entry does not count as a hit. Purging runs only on a miss, so the buffer of a
        // dropped clip stays until a clip without a buffer is started.
        if (it != buffers.end() && !it->second.clip.expired()) return it->second.id;
        PurgeBuffers();
        ALenum format = clip->channels() == 1 ? AL_FORMAT_MONO16 : clip->channels() == 2 ? AL_FORMAT_STEREO16 : 0;
        if (format == 0) {
            Log::Errorf("Audio (OpenAL): clip '{}' has {} channels; only mono and stereo play", clip->name(),
                        clip->channels());
            return 0;
        }
        // Samples are clamped before scaling, because a value beyond ±1 would not fit 16 bits: 0.5
        // becomes 16384, 1.5 becomes 32767 and -1.5 becomes -32767.
        std::vector<int16_t> pcm(clip->samples().size());
        std::transform(clip->samples().begin(), clip->samples().end(), pcm.begin(), [](float s) {
            return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        });
        ALuint id = 0;
        alGenBuffers(1, &id);
        if (!Check("making a buffer")) return 0;
        alBufferData(id, format, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->frequency());
        if (!Check("filling a buffer")) {
            // The buffer is not in the map yet, so nothing else would free it.
            alDeleteBuffers(1, &id);
            return 0;
        }
        buffers[clip.get()] = Buffer{clip, id};
        return id;
    }

    static void Apply(ALuint source, const VoiceParams& p) {
        alSourcef(source, AL_GAIN, p.volume);
        alSourcef(source, AL_PITCH, p.pitch);
        alSourcei(source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    }
};

OpenALBackend::OpenALBackend(const std::string& deviceName) : impl_(std::make_unique<Impl>()) {
    StderrCapture capture;
    impl_->device.reset(alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str()));
    std::string chatter = capture.Finish();
    if (!impl_->device) {
        std::string why = deviceName.empty() ? "the default device cannot be opened"
                                             : "device '" + deviceName + "' cannot be opened";
        std::string detail = LastLibraryError(chatter);
        throw AudioDeviceError(detail.empty() ? why : why + ": " + detail);
    }
    std::fputs(chatter.c_str(), stderr);
    const ALCchar* opened = alcGetString(impl_->device.get(), ALC_DEVICE_SPECIFIER);
    impl_->deviceName = opened ? opened : "";
    // Throwing from here on leaves the destructor unrun, but impl_ is a complete member by now,
    // and its smart pointers release the context, if made, and then the device.
    if (impl_->deviceName == "No Output") throw AudioDeviceError("only the null output is available");
    impl_->context.reset(alcCreateContext(impl_->device.get(), nullptr));
    if (!impl_->context || !alcMakeContextCurrent(impl_->context.get()))
        throw AudioDeviceError("no audio context on '" + impl_->deviceName + "'");
    alGetError();  // start clean
}

OpenALBackend::~OpenALBackend() {
    // Sources go before buffers, since OpenAL refuses to delete a buffer that is still attached.
    // The context must still exist here; impl_ destroys it after this body.
    for (auto& [id, v] : impl_->voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    impl_->voices.clear();
    for (auto& [clip, b] : impl_->buffers) alDeleteBuffers(1, &b.id);
    impl_->buffers.clear();
}

std::string OpenALBackend::name() const { return "OpenAL Soft, device '" + impl_->deviceName + "'"; }

int OpenALBackend::CreateVoice() {
    ALuint source = 0;
    alGenSources(1, &source);
    // On failure the number is not entered in the map, so later calls with it find no voice and
    // return.
    if (!Check("making a source")) return impl_->nextVoice++;  // a voice that plays nothing
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    int id = impl_->nextVoice++;
    impl_->voices[id] = Impl::Voice{source, nullptr};
    return id;
}

void OpenALBackend::DestroyVoice(int voice) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, 0);
    alDeleteSources(1, &it->second.source);
    Check("deleting a source");
    impl_->voices.erase(it);
}

void OpenALBackend::Start(int voice, const AudioClipRef& clip, float offset, const VoiceParams& params) {
    Impl::Voice* v = impl_->Find(voice);
    if (!v || !clip) return;
    // A buffer can be exchanged only on a source that is not playing. Detaching the old one and
    // letting go of its clip before BufferOf also lets a purge there delete that buffer if this
    // voice was the last holder.
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    v->clip = nullptr;
    ALuint buffer = impl_->BufferOf(clip);
    if (buffer == 0) return;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    v->clip = clip;
    Impl::Apply(v->source, params);
    if (offset > 0.0f) alSourcef(v->source, AL_SEC_OFFSET, offset);
    alSourcePlay(v->source);
    Check("starting a sound");
}

void OpenALBackend::Pause(int voice) {
    if (Impl::Voice* v = impl_->Find(voice)) {
        alSourcePause(v->source);
        Check("pausing a sound");
    }
}

void OpenALBackend::Resume(int voice) {
    if (Impl::Voice* v = impl_->Find(voice)) {
        ALint state = 0;
        alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        // A source that OpenAL already played out would start over; leave it silent.
        if (state == AL_PAUSED) alSourcePlay(v->source);
        Check("resuming a sound");
    }
}

void OpenALBackend::Stop(int voice) {
    if (Impl::Voice* v = impl_->Find(voice)) {
        // Detach before letting go of the clip: once the clip has expired its buffer may be
        // purged, and that fails while a source still uses it.
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        v->clip = nullptr;
        Check("stopping a sound");
    }
}

void OpenALBackend::SetParams(int voice, const VoiceParams& params) {
    if (Impl::Voice* v = impl_->Find(voice)) {
        Impl::Apply(v->source, params);
        Check("setting volume, pitch or looping");
    }
}

}  // namespace eng
