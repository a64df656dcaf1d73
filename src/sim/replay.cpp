/*
 * Records a run's inputs with a digest of each frame, keeps them as a JSON file and plays them
 * back while comparing digests. ReplayRecorder wraps another driver and listens to the run's input
 * hook; ReplayPlayer sends the same inputs before the frames they were stamped with and remembers
 * the first difference. ReplayRunOptions and ReplayRunContext rebuild the recorded settings,
 * including the stored values, which go into an in-memory store. Inputs carry the number of the
 * frame about to be played, while digests belong to the frame just played, Frame() - 1.
 */
#include "sim/replay.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "persistence/storage_service.h"
#include "persistence/storage_setup.h"
#include "platform/core/design_data.h"
#include "platform/crypto/crypto.h"
#include "platform/storage/preference_store.h"
#include "sim/state_hash.h"
#include "headless/level_script.h"

namespace sim {

namespace {

// Load compares this text exactly, so changing it makes existing replay files unreadable.
constexpr const char* kFormat = "tarnwick-replay";

// Fills the string from its last digit, taking the lowest four bits each time, so the result has a
// fixed width of 16: 0x2A becomes "000000000000002a".
std::string Hex(uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 0xF];
    return s;
}

// Takes 1 to 16 lower-case digits, so the shifts cannot push a digit out of the 64 bits; "1f"
// gives 1, then 1 * 16 + 15 = 31. On a bad digit `out` holds a partial value, so callers must look
// at the result first.
bool FromHex(const std::string& s, uint64_t& out) {
    if (s.empty() || s.size() > 16) return false;
    out = 0;
    for (char c : s) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        out = (out << 4) | static_cast<uint64_t>(d);
    }
    return true;
}

// These words are part of the file format: Load matches the same literals, so both places change
// together.
const char* KindName(headless::LevelInputEvent::Kind k) {
    switch (k) {
        case headless::LevelInputEvent::Kind::Press: return "press";
        case headless::LevelInputEvent::Kind::Move: return "move";
        case headless::LevelInputEvent::Kind::Release: return "release";
        case headless::LevelInputEvent::Kind::Action: return "action";
    }
    return "?";
}

// The order decides: a win counts whatever the status, status 3 is told apart before the other
// failures, and a loss is reported only for a run that ended with status 0.
std::string Outcome(const headless::LevelRun& run, int status) {
    if (run.events().won) return "win";
    if (status == 3) return "timeout";
    if (status != 0) return "failed";
    if (run.events().lost) return "lose";
    return "end";
}

}  // namespace

// [SECTION] The file

long long Replay::CheckpointFrames(float frameTime) {
    // At least 1, because AfterFrame divides by the result. Rounding absorbs the float's error:
    // 0.02f is slightly under 0.02 as a double, yet still gives 50 frames for each second of the
    // interval.
    return std::max<long long>(1, std::llround(kCheckpointSeconds / static_cast<double>(frameTime)));
}

// Throws ReplayError when the stream reports a failure or the rename does not succeed. Field names
// and array layouts here must match what Load reads.
void Replay::Save(const std::string& path) const {
    nlohmann::json j;
    j["format"] = kFormat;
    j["format_version"] = kFormatVersion;
    j["game_version"] = gameVersion;
    j["simulation"] = simulation;
    j["content"] = content;
    nlohmann::json s;
    s["source"] = settings.source;
    s["level"] = settings.level;
    s["endless"] = settings.endless;
    s["menu"] = settings.menu;
    s["seed"] = settings.seed;
    // The float widens to double without loss and is written with enough digits to come back as
    // the same value, which playback needs to step time identically.
    s["frame_time"] = settings.frameTime;
    s["max_seconds"] = settings.maxSeconds;
    s["level_file"] = settings.levelFile;
    s["store"] = settings.store;
    j["settings"] = std::move(s);
    nlohmann::json in = nlohmann::json::array();
    for (const ReplayInput& i : inputs) {
        // The row length depends on the kind: [12, "action", text] has three items and [12,
        // "press", x, y] has four. Load picks the items by position.
        if (i.event.kind == headless::LevelInputEvent::Kind::Action)
            in.push_back({i.frame, KindName(i.event.kind), i.event.action});
        else
            in.push_back({i.frame, KindName(i.event.kind), i.event.at.x, i.event.at.y});
    }
    j["inputs"] = std::move(in);
    eng::crypto::Bytes bytes;
    bytes.reserve(frameHashes.size() * 4);
    // Lowest byte first, whatever the machine's own byte order: 0x11223344 is stored as 44 33 22
    // 11, and Load puts it together the same way.
    for (uint32_t h : frameHashes)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(h >> (8 * b)));
    j["frame_hashes"] = eng::crypto::Base64Encode(bytes);
    nlohmann::json cps = nlohmann::json::array();
    for (const auto& [frame, hash] : checkpoints) cps.push_back({frame, Hex(hash)});
    j["checkpoints"] = std::move(cps);
    j["end"] = {{"frame", finalFrame}, {"hash", Hex(finalHash)}, {"status", status}, {"outcome", outcome}};

    // Written beside the target and renamed, so a reader never sees half a replay.
    const std::string tmp = path + ".part";
    {
        // The enclosing block destroys the stream, which closes the file before it is renamed.
        std::ofstream out(tmp, std::ios::out | std::ios::trunc);
        out << j.dump() << "\n";
        if (!out) throw ReplayError("cannot write the replay '" + path + "'");
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) throw ReplayError("cannot write the replay '" + path + "': " + ec.message());
}

// Builds the replay in a local and returns it only after the checks have passed, so a caller never
// gets a half-filled one. File, JSON and Base64 errors are turned into ReplayError with the path
// in the message where this function words it.
Replay Replay::Load(const std::string& path) {
    std::string text;
    try {
        text = ReadWholeFile(path, eng::FileLimits::kReplay, "a replay");
    } catch (const std::exception& e) {
        throw ReplayError(e.what());
    }
    // With exceptions off, malformed JSON comes back as a discarded value, which the next test
    // refuses together with files of another format.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // "format" of another kind (an object) is no replay either, never a throw of the JSON library.
    if (j.is_discarded() || !j.is_object() || !j.contains("format") || !j["format"].is_string() ||
        j["format"].get<std::string>() != kFormat)
        throw ReplayError(path + ": not a tarnwick replay");
    // Builds the error without throwing it; the callers write `throw fail(...)`, which lets the
    // compiler see that the path ends there.
    auto fail = [&](const std::string& what) -> ReplayError { return ReplayError(path + ": " + what); };
    // Numbers are checked for kind and range before they are cast: a cast from out of
    // range (1e300 to an int) would be undefined.
    auto whole = [&](const nlohmann::json& v, const char* what, long long lo, long long hi) -> long long {
        // The JSON library holds a non-negative literal as unsigned, so its upper bound is
        // compared unsigned: 18446744073709551615 is refused instead of turning into -1.
        const bool ok = v.is_number_integer() &&
                        (v.is_number_unsigned() ? v.get<unsigned long long>() <= static_cast<unsigned long long>(hi)
                                                : v.get<long long>() >= lo && v.get<long long>() <= hi);
        if (!ok) throw fail(std::string(what) + " is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return v.get<long long>();
    };
    auto real = [&](const nlohmann::json& v, const char* what, double limit) -> double {
        // The comparison is negated so that NaN, for which any ordering is false, would be refused
        // too.
        if (!v.is_number() || !(std::fabs(v.get<double>()) <= limit)) throw fail(std::string(what) + " is not a number in range");
        return v.get<double>();
    };
    constexpr long long kIntMin = std::numeric_limits<int>::min(), kIntMax = std::numeric_limits<int>::max();
    constexpr long long kLongMin = std::numeric_limits<long long>::min(), kLongMax = std::numeric_limits<long long>::max();
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    try {
        int version = static_cast<int>(whole(j.at("format_version"), "format_version", kIntMin, kIntMax));
        // Tested before the other fields are read, so a newer file is answered with a message
        // about its format and not with one about a missing field.
        if (version > kFormatVersion)
            throw fail("a replay of format " + std::to_string(version) + ", newer than this tarnwick reads (" +
                       std::to_string(kFormatVersion) + "); it was recorded by tarnwick " +
                       j.value("game_version", std::string("?")));
        if (version < 1) throw fail("format_version must be at least 1");
        Replay r;
        r.gameVersion = j.at("game_version").get<std::string>();
        // A file without this field counts as simulation 1, and one without `menu` as false. The
        // other fields below go through at(), which throws when they are missing.
        r.simulation = static_cast<int>(whole(j.value("simulation", nlohmann::json(1)), "simulation", 1, kIntMax));
        r.content = j.at("content").get<std::string>();
        const nlohmann::json& s = j.at("settings");
        r.settings.source = s.at("source").get<std::string>();
        r.settings.level = static_cast<int>(whole(s.at("level"), "settings.level", kIntMin, kIntMax));
        r.settings.endless = s.at("endless").get<bool>();
        r.settings.menu = s.value("menu", false);
        // The seed as --seed takes it: a whole number that fits 63 bits.
        r.settings.seed = whole(s.at("seed"), "settings.seed", 0, kLongMax);
        r.settings.frameTime = static_cast<float>(real(s.at("frame_time"), "settings.frame_time", kFloatMax));
        r.settings.maxSeconds = real(s.at("max_seconds"), "settings.max_seconds", std::numeric_limits<double>::max());
        r.settings.levelFile = s.at("level_file").get<std::string>();
        r.settings.store = s.at("store").get<std::map<std::string, std::string>>();
        // Tested after the cast, because a tiny positive double such as 1e-60 becomes 0 as a
        // float, and CheckpointFrames divides by the frame time.
        if (!(r.settings.frameTime > 0.0f) || !std::isfinite(r.settings.frameTime))
            throw fail("settings.frame_time must be above 0");
        if (r.settings.level < 1) throw fail("settings.level must be at least 1");
        // Starting at 0 also refuses negative frames. Equal frames are allowed, as several inputs
        // may precede one frame. The player depends on this order, because it stops at the first
        // input that lies ahead.
        long long last = 0;
        for (const nlohmann::json& i : j.at("inputs")) {
            ReplayInput in;
            in.frame = whole(i.at(0), "an input's frame", kLongMin, kLongMax);
            if (in.frame < last) throw fail("the inputs are not in frame order (frame " + std::to_string(in.frame) + ")");
            last = in.frame;
            const std::string kind = i.at(1).get<std::string>();
            using K = headless::LevelInputEvent::Kind;
            if (kind == "action") {
                in.event.kind = K::Action;
                in.event.action = i.at(2).get<std::string>();
                // Checked now, as a script's line is before its run: a damaged action
                // refuses the file instead of stopping the replay half-way.
                try {
                    // The action is wrapped into the smallest complete script, in the same form
                    // ReplayPlayer::BeforeFrame uses to apply it.
                    LevelScript one = LevelScript::Parse("at 0 " + in.event.action + "\nuntil seconds 0\n", "action");
                    // Text with a line break in it could bring in further statements, while the
                    // player applies an action only when the parse gives exactly one.
                    if (one.actions.size() != 1) throw LevelScriptError("not one action");
                    // The pointer and the UI dump travel as pointer inputs or not at all.
                    using A = LevelScriptAction::Kind;
                    const A k = one.actions.front().kind;
                    if (k == A::Joystick || k == A::Release || k == A::Click || k == A::DumpUI)
                        throw LevelScriptError("a pointer or dump statement is never recorded as an action");
                } catch (const LevelScriptError& e) {
                    throw fail("the input at frame " + std::to_string(in.frame) + " is no action of a script ('" +
                               in.event.action + "': " + e.what() + ")");
                }
            } else {
                // K::Action serves as the mark for an unknown word here, since a real "action" was
                // handled in the branch above.
                in.event.kind = kind == "press" ? K::Press : kind == "move" ? K::Move : kind == "release" ? K::Release
                                                                                                       : K::Action;
                if (in.event.kind == K::Action) throw fail("an input of unknown kind '" + kind + "'");
                in.event.at = {static_cast<float>(real(i.at(2), "an input's x", kFloatMax)),
                               static_cast<float>(real(i.at(3), "an input's y", kFloatMax))};
            }
            r.inputs.push_back(std::move(in));
        }
        eng::crypto::Bytes bytes = eng::crypto::Base64Decode(j.at("frame_hashes").get<std::string>());
        // Four bytes make one digest, so the loop below can read b + 3 without running past the
        // end.
        if (bytes.size() % 4 != 0) throw fail("frame_hashes is not a whole number of digests");
        for (size_t b = 0; b < bytes.size(); b += 4)
            r.frameHashes.push_back(static_cast<uint32_t>(bytes[b]) | static_cast<uint32_t>(bytes[b + 1]) << 8 |
                                    static_cast<uint32_t>(bytes[b + 2]) << 16 | static_cast<uint32_t>(bytes[b + 3]) << 24);
        for (const nlohmann::json& c : j.at("checkpoints")) {
            uint64_t h = 0;
            if (!FromHex(c.at(1).get<std::string>(), h)) throw fail("a checkpoint digest is not hexadecimal");
            r.checkpoints.emplace_back(whole(c.at(0), "a checkpoint's frame", kLongMin, kLongMax), h);
        }
        const nlohmann::json& end = j.at("end");
        r.finalFrame = whole(end.at("frame"), "end.frame", kLongMin, kLongMax);
        if (!FromHex(end.at("hash").get<std::string>(), r.finalHash)) throw fail("the end digest is not hexadecimal");
        r.status = static_cast<int>(whole(end.at("status"), "end.status", kIntMin, kIntMax));
        r.outcome = end.at("outcome").get<std::string>();
        // The negative case is tested first, since the cast to size_t would turn it into a huge
        // number. Frames count from 0, so a replay of 300 frames has digests 0 to 299 and a final
        // frame of 300.
        if (r.finalFrame < 0 || static_cast<size_t>(r.finalFrame) != r.frameHashes.size())
            throw fail("the end frame does not match the number of frame digests");
        // An input is sent before its frame is played; the last one comes before the end.
        if (!r.inputs.empty() && r.inputs.back().frame > r.finalFrame)
            throw fail("an input at frame " + std::to_string(r.inputs.back().frame) + " lies past the replay's end (frame " +
                       std::to_string(r.finalFrame) + ")");
        return r;
    } catch (const nlohmann::json::exception& e) {
        throw fail(std::string("a missing or malformed field (") + e.what() + ")");
    } catch (const eng::crypto::CryptoError& e) {
        throw fail(std::string("frame_hashes: ") + e.what());
    }
}

// Returns an empty string when version, design data and simulation all agree. A difference yields
// a message and no exception, so the caller decides whether to play anyway.
std::string Replay::VersionMismatch() const {
    const std::string here = TARNWICK_VERSION;
    const std::string data = ContentDigest();
    if (gameVersion == here && content == data && simulation == kSimulation) return {};
    std::string s = "this replay was recorded by tarnwick " + gameVersion;
    if (simulation != kSimulation)
        s += " with simulation " + std::to_string(simulation) + " (here " + std::to_string(kSimulation) + ")";
    // The recorded digest comes from the file and may have any length; substr from position 0
    // accepts shorter text and just returns what is there.
    if (content != data) s += " with other design data (" + content.substr(0, 12) + "; here " + data.substr(0, 12) + ")";
    s += "; this is tarnwick " + here + ", so it may not replay exactly";
    return s;
}

// A 64-bit FNV-1a hash over the names and bytes of the .json files directly in the design data
// folder. A folder that cannot be opened adds no files, so the result is then the start value in
// hexadecimal and no error.
std::string ContentDigest() {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(eng::DesignData::Folder(), ec))
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified, and the hash depends on order, so without sorting the same
    // files could give different digests.
    std::sort(files.begin(), files.end());
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) {
            // XOR before multiplying is what makes this FNV-1a; swapping the two steps would
            // change all digests and make recorded replays report other design data.
            h ^= c;
            h *= 0x100000001B3ull;
        }
    };
    for (const fs::path& f : files) {
        // Only the file name goes in, so the same data in another folder gives the same digest.
        add(f.filename().string());
        // The zero byte keeps name and contents apart. Its length is given explicitly because a
        // view made from the plain literal would be empty.
        add(std::string_view("\0", 1));
        try {
            add(ReadWholeFile(f.string(), eng::FileLimits::kDesignData, "a design data file"));
        } catch (const std::exception&) {
            // An unreadable file still changes the digest through this marker, and the remaining
            // files are hashed as usual.
            add("<unreadable>");
        }
    }
    return Hex(h);
}

// An empty optional becomes a runtime_error, which Load rewraps as ReplayError and ContentDigest
// replaces with its marker.
std::string ReadWholeFile(const std::string& path, size_t maxBytes, std::string_view what) {
    std::optional<std::string> text = eng::ReadFileText(path, maxBytes, what);
    if (!text) throw std::runtime_error("cannot read '" + path + "'");
    return std::move(*text);
}

// [SECTION] Stored values of a run

namespace {

// The entries of data/storage.json, ready to read the installed store: an in-memory
// store's encrypted values use this process's pass phrase, as the storage service does.
std::vector<StorageData> PreparedEntries() {
    std::vector<StorageData> entries = StorageService::LoadData(StorageService::DefaultDataFile());
    // Looks at the store installed at this moment, so a caller that replaces the store has to do
    // so before asking for the entries.
    const bool persistent = eng::PreferenceStore::Current().isPersistent();
    for (StorageData& d : entries) {
        if (!d.isEncrypted) continue;
        if (d.Encryption.SecretKey.empty() && !persistent) d.Encryption.SecretKey = StorageSetup::SessionPassPhrase();
        d.Encryption.Prepare();
    }
    return entries;
}

}  // namespace

// Keys the store does not have are left out and not recorded with a default, so playback leaves
// them as FirstLaunch set them up.
std::map<std::string, std::string> SnapshotStoredValues() {
    std::vector<StorageData> entries = PreparedEntries();
    std::map<std::string, std::string> out;
    eng::PreferenceStore& store = eng::PreferenceStore::Current();
    for (StorageData& d : entries) {
        if (!store.HasKey(d.Key())) continue;
        out[d.Key()] = d.Read();
    }
    return out;
}

// The order matters: the new store is installed first because PreparedEntries looks at the current
// one, and FirstLaunch runs before the recorded values so that they have the last word. Throws
// runtime_error for an unknown key or a value that does not fit its entry's kind.
void InstallMemoryStore(const std::map<std::string, std::string>& values) {
    eng::PreferenceStore::Install(std::make_shared<eng::MemoryPreferenceStore>());
    std::vector<StorageData> entries = PreparedEntries();
    StorageService::FirstLaunch(entries);
    eng::PreferenceStore::Current().WriteGroup([&] {
        for (const auto& entry : values) {
            // Named references, not a structured binding: clang 14 cannot capture bindings in a lambda.
            const std::string& key = entry.first;
            const std::string& text = entry.second;
            auto it = std::find_if(entries.begin(), entries.end(), [&](StorageData& d) { return d.Key() == key; });
            if (it == entries.end())
                throw std::runtime_error("no stored entry has the key '" + key + "' (tarnwick prefs list shows them)");
            try {
                // Checked ahead of the write so that the error can name both the value and the
                // key.
                it->CheckText(text);
            } catch (const std::exception& e) {
                throw std::runtime_error("the value '" + text + "' of '" + key + "' is no " +
                                         std::string(ToString(it->kind)) + ": " + e.what());
            }
            it->Write(std::string_view(text));
        }
    });
}

// [SECTION] Recording and playing back

ReplayRecorder::ReplayRecorder(headless::LevelDriver& inner, ReplaySettings settings) : inner_(inner) {
    replay_.gameVersion = TARNWICK_VERSION;
    replay_.content = ContentDigest();
    replay_.settings = std::move(settings);
    // Read from replay_ because `settings` was moved from on the line above.
    checkpointFrames_ = Replay::CheckpointFrames(replay_.settings.frameTime);
}

// Takes what the current store holds at the time of the call. Playback starts from these values,
// so this belongs before the run begins to change them.
void ReplayRecorder::SnapshotStore() { replay_.settings.store = SnapshotStoredValues(); }

void ReplayRecorder::Begin(headless::LevelRun& run) {
    auto previous = run.onInput;
    // Set before the inner driver begins, so inputs it sends from its own Begin are recorded too.
    // A hook that was already there is called after the recording. The lambda refers to this
    // recorder and to the run, so both must live until End clears it.
    run.onInput = [this, &run, previous](const headless::LevelInputEvent& e) {
        // Frame() here is the number of the frame about to be played, which is when BeforeFrame
        // sends the input again.
        replay_.inputs.push_back({run.Frame(), e});
        if (previous) previous(e);
    };
    inner_.Begin(run);
}

void ReplayRecorder::AfterFrame(headless::LevelRun& run) {
    // The position in this list is the frame number, so this must run once after each frame.
    // Digests are taken before the inner driver acts, because what it does next belongs to the
    // following frame.
    replay_.frameHashes.push_back(FrameHash(run.engine()));
    // Frame() has already moved on, hence the - 1: with an interval of 60 the first checkpoint is
    // taken when the counter reads 60 and is stored for frame 59.
    if (run.Frame() % checkpointFrames_ == 0) replay_.checkpoints.emplace_back(run.Frame() - 1, StateHash(run.engine()));
    inner_.AfterFrame(run);
}

void ReplayRecorder::End(headless::LevelRun& run, int status) {
    // The inner driver ends first, while the hook is still set, so inputs it sends now are
    // recorded and their effect is part of the final digest.
    inner_.End(run, status);
    replay_.finalFrame = run.Frame();
    replay_.finalHash = StateHash(run.engine());
    replay_.status = status;
    replay_.outcome = Outcome(run, status);
    // The hook points at this recorder; clearing it keeps a run that lives longer from calling
    // into a destroyed object.
    run.onInput = nullptr;
}

headless::LevelRunOptions ReplayRunOptions(const Replay& replay, const std::string& path) {
    // The level file played travels inside the replay and is read from there: no
    // file of it is written.
    headless::LevelRunOptions o;
    o.level = replay.settings.level;
    o.endless = replay.settings.endless;
    o.menu = replay.settings.menu;
    // A minute beyond the recorded limit, so playback is not cut off by the limit itself: 300
    // recorded seconds allow 360.
    o.maxSeconds = replay.settings.maxSeconds + 60.0;
    if (!replay.settings.levelFile.empty()) {
        // This name is a label that points at the replay; the level's contents travel in
        // levelText.
        o.levelFile = path + " (its level file)";
        o.levelText = replay.settings.levelFile;
    }
    return o;
}

// Starts from the caller's context and overrides what has to match the recording: frame time, seed
// and the stored values. A different frame time or seed would make the digests part.
headless::LevelRunContext ReplayRunContext(const Replay& replay, const headless::LevelRunContext& context) {
    headless::LevelRunContext ctx = context;
    ctx.frameTime = replay.settings.frameTime;
    ctx.seed = replay.settings.seed;
    ctx.quiet = true;
    // The copy lives as long as the context: the store's values are its own.
    ctx.openStore = [store = replay.settings.store] { InstallMemoryStore(store); };
    return ctx;
}

ReplayPlayer::ReplayPlayer(const Replay& replay) : replay_(replay) {}

void ReplayPlayer::BeforeFrame(headless::LevelRun& run) {
    using K = headless::LevelInputEvent::Kind;
    // Sends the inputs due by this frame, in recorded order. next_ only moves forward, so no input
    // is sent twice, and an input whose frame has already passed is still delivered.
    while (next_ < replay_.inputs.size() && replay_.inputs[next_].frame <= run.Frame()) {
        const headless::LevelInputEvent& e = replay_.inputs[next_++].event;
        switch (e.kind) {
            case K::Press: run.Press(e.at); break;
            case K::Move: run.Move(e.at); break;
            case K::Release: run.Release(e.at); break;
            case K::Action: {
                LevelScript one = LevelScript::Parse("at 0 " + e.action + "\nuntil seconds 0\n", "replay");
                // Load refuses actions that do not parse to exactly one statement, so for a loaded
                // replay this condition holds.
                if (one.actions.size() == 1) run.Apply(one.actions.front());
                break;
            }
        }
    }
}

// Keeps the first difference only, because once the runs part, the later digests usually differ as
// a consequence.
void ReplayPlayer::Part(long long frame, double seconds, const std::string& what) {
    if (!divergence_) divergence_ = ReplayDivergence{frame, seconds, what};
}

void ReplayPlayer::AfterFrame(headless::LevelRun& run) {
    const long long frame = run.Frame() - 1;  // the frame just played
    frames_ = run.Frame();
    // Frames beyond the recording have no digest and are not compared. This test comes before the
    // checkpoint's, so when both differ on one frame the frame digest is the one reported.
    if (static_cast<size_t>(frame) < replay_.frameHashes.size() &&
        replay_.frameHashes[static_cast<size_t>(frame)] != FrameHash(run.engine()))
        Part(frame, run.Now(), "the frame digest");
    // Passes over checkpoints of earlier frames, so one that was missed cannot block those after
    // it.
    while (nextCheckpoint_ < replay_.checkpoints.size() && replay_.checkpoints[nextCheckpoint_].first < frame)
        ++nextCheckpoint_;
    if (nextCheckpoint_ < replay_.checkpoints.size() && replay_.checkpoints[nextCheckpoint_].first == frame) {
        if (replay_.checkpoints[nextCheckpoint_].second != StateHash(run.engine()))
            Part(frame, run.Now(), "the state digest");
        ++nextCheckpoint_;
    }
}

// Stopping short is reported before any digest is looked at, since a state from an earlier frame
// could not be expected to match the final one. The final digest is compared only when the run
// reached the recorded end.
void ReplayPlayer::End(headless::LevelRun& run, int /*status*/) {
    frames_ = run.Frame();
    finalHash_ = StateHash(run.engine());
    if (frames_ < replay_.finalFrame)
        Part(frames_, run.Now(), "the end (the replay stopped at frame " + std::to_string(frames_) + " of " +
                                     std::to_string(replay_.finalFrame) + ")");
    else if (finalHash_ != replay_.finalHash)
        Part(frames_ > 0 ? frames_ - 1 : 0, run.Now(), "the state digest at the end");
}

}  // namespace sim
