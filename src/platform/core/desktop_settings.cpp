/*
 * Reads the player's desktop settings key by key, checks them, keeps one record for the whole
 * process and writes that record back. Read starts from a default-filled struct and passes most
 * values through ReadOne, which leaves the default in place when a read throws; a second pass over
 * the finished bindings looks for clashes, which no single read can see. LoadCurrent, Change and
 * Replace each swap the shared record and raise its revision, so pollers notice, but Change alone
 * stores to the settings file. ApplyTo then hands part of a record to an engine.
 */
#include "platform/core/desktop_settings.h"

#include <fmt/format.h>

#include <cmath>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/input/input_system.h"
#include "platform/ui/canvas.h"

namespace eng {

namespace {

DesktopSettings g_current;
// Goes up with every replacement of g_current, even by equal values; a poller compares it with the
// number it saw last.
int g_revision = 0;

// Read and ToValues both build their key names here, so a stored binding is found again at the
// next load.
std::string KeysKey(InputAction a) { return std::string("input.keys.") + ActionKeyName(a); }
std::string PadKey(InputAction a) { return std::string("input.gamepad.") + ActionKeyName(a); }
constexpr const char* kDeadZoneKey = "input.gamepad.dead_zone";

// Drops trailing zeros, so 2.0f shows as "2" and 0.5f as "0.5".
std::string Show(float v) { return fmt::format("{:g}", v); }

// One key read on its own: a problem is noted and the default is kept.
template <class T>
void ReadOne(const std::string& key, T& field, std::vector<std::string>& problems,
             const std::function<T(const T&)>& read, const std::string& expected, const std::string& shownDefault) {
    // The field still holds its default here and goes in as the fallback. The assignment happens
    // only if `read` returns, so a throw leaves the default untouched. The exception's own text is
    // dropped, which is why the range checks can throw a bare "range" or "bad".
    try {
        field = read(field);
        return;
    } catch (const SettingsError&) {
    } catch (const nlohmann::json::exception&) {
    }
    problems.push_back(fmt::format("setting '{}': expected {}; the default {} is used", key, expected, shownDefault));
}

}  // namespace

DesktopSettings DesktopSettings::Read(const Settings& s, std::vector<std::string>& problems) {
    DesktopSettings d;
    auto boolKey = [&](const char* key, bool& field) {
        ReadOne<bool>(key, field, problems, [&](const bool& def) { return s.GetBool(key, def); }, "true or false",
                      field ? "true" : "false");
    };
    boolKey("window.fullscreen", d.fullscreen);
    boolKey("window.vsync", d.vsync);
    boolKey("window.pause_on_focus_loss", d.pauseOnFocusLoss);
    boolKey("camera.screen_shake", d.screenShake);
    boolKey("ui.damage_numbers", d.damageNumbers);

    ReadOne<int>("target_frame_rate", d.frameRateCap, problems,
                 [&](const int& def) {
                     int v = s.GetInt("target_frame_rate", def);
                     // Zero lies outside the range but is let through as "no cap": 0, 20 and 500
                     // pass, while 19 and 501 throw.
                     if (v != 0 && (v < kMinFrameRate || v > kMaxFrameRate)) throw SettingsError("range");
                     return v;
                 },
                 fmt::format("0 (no cap) or a whole number from {} to {}", kMinFrameRate, kMaxFrameRate),
                 std::to_string(d.frameRateCap));
    ReadOne<float>("ui.scale", d.uiScale, problems,
                   [&](const float& def) {
                       float v = s.GetFloat("ui.scale", def);
                       // NaN compares false with both bounds and would slip past them, hence the
                       // isfinite test.
                       if (!std::isfinite(v) || v < kMinUIScale || v > kMaxUIScale) throw SettingsError("range");
                       return v;
                   },
                   fmt::format("a number from {} to {}", Show(kMinUIScale), Show(kMaxUIScale)), Show(d.uiScale));
    ReadOne<float>(kDeadZoneKey, d.bindings.stickDeadZone, problems,
                   [&](const float& def) {
                       float v = s.GetFloat(kDeadZoneKey, def);
                       if (!std::isfinite(v) || v < 0.0f || v > InputBindings::kMaxDeadZone) throw SettingsError("range");
                       return v;
                   },
                   fmt::format("a number from 0 to {}", Show(InputBindings::kMaxDeadZone)),
                   Show(d.bindings.stickDeadZone));

    // Bindings: each read alone; one that repeats another action's key or button is
    // refused like any other bad value, so no key ever does two things.
    const InputBindings defaults = InputBindings::Defaults();
    // The cast and the array index both rely on the actions being numbered from 0 without gaps.
    for (int i = 0; i < kInputActionCount; ++i) {
        auto a = static_cast<InputAction>(i);
        auto idx = static_cast<size_t>(i);
        if (HasKeyboardBinding(a)) {
            ReadOne<std::string>(KeysKey(a), d.bindings.keys[idx], problems,
                                 [&](const std::string& def) {
                                     std::string v = s.GetString(KeysKey(a), def);
                                     // A gamepad button name is refused in a keyboard slot, so
                                     // each kind of binding stays in its own array.
                                     if (v.empty() || IsGamepadKey(v) || IsReservedKey(v)) throw SettingsError("bad");
                                     return v;
                                 },
                                 "a key name such as \"w\", \"Space\" or \"F5\" (not F12)",
                                 "\"" + defaults.keys[idx] + "\"");
        }
        if (HasGamepadBinding(a)) {
            ReadOne<std::string>(PadKey(a), d.bindings.pads[idx], problems,
                                 [&](const std::string& def) {
                                     std::string v = s.GetString(PadKey(a), def);
                                     if (!IsKnownGamepadButton(v)) throw SettingsError("bad");
                                     return v;
                                 },
                                 "a gamepad button such as \"GamepadA\" or \"GamepadDPadUp\"",
                                 "\"" + defaults.pads[idx] + "\"");
        }
    }
    auto conflicts = [](const InputBindings& b, std::vector<std::string>* out) {
        bool any = false;
        for (int i = 0; i < kInputActionCount; ++i) {
            auto a = static_cast<InputAction>(i);
            for (const std::string* k : {&b.key(a), &b.pad(a)}) {
                // Two actions without a key do not clash.
                if (k->empty()) continue;
                // Only a clash with an earlier action counts, so a pair is not reported from both
                // sides. If actions 2 and 5 share a key, 5 is passed over at i = 2 and 2 is
                // reported at i = 5.
                if (auto other = b.ConflictFor(a, *k); other && static_cast<int>(*other) < i) {
                    any = true;
                    if (out)
                        out->push_back(fmt::format("setting '{}': \"{}\" is already bound to {}", IsGamepadKey(*k) ? PadKey(a) : KeysKey(a),
                                                   *k, ActionLabel(*other)));
                }
            }
        }
        return any;
    };
    // This must follow the loop above, since a key may clash with one read later or with a default
    // that was kept. A single clash resets all bindings, and gives its own message plus the
    // general one below.
    if (conflicts(d.bindings, &problems)) {
        // The file's bindings cannot all hold: the defaults for every binding, so
        // the player still has a working set (the dead zone is kept).
        float dz = d.bindings.stickDeadZone;
        // The dead zone is part of the same struct and is overwritten here, so it is saved before
        // and put back after.
        d.bindings = defaults;
        d.bindings.stickDeadZone = dz;
        problems.push_back("key and gamepad bindings: the defaults are used until they are set again");
    }
    return d;
}

std::map<std::string, nlohmann::json> DesktopSettings::ToValues() const {
    std::map<std::string, nlohmann::json> v{
        {"window.fullscreen", fullscreen},
        {"window.vsync", vsync},
        {"target_frame_rate", frameRateCap},
        {"window.pause_on_focus_loss", pauseOnFocusLoss},
        {"ui.scale", uiScale},
        {"camera.screen_shake", screenShake},
        {"ui.damage_numbers", damageNumbers},
        {kDeadZoneKey, bindings.stickDeadZone},
    };
    // The same two tests as in Read decide which keys exist, so an action without a keyboard or
    // gamepad binding gets no entry for it.
    for (int i = 0; i < kInputActionCount; ++i) {
        auto a = static_cast<InputAction>(i);
        if (HasKeyboardBinding(a)) v[KeysKey(a)] = bindings.key(a);
        if (HasGamepadBinding(a)) v[PadKey(a)] = bindings.pad(a);
    }
    return v;
}

const DesktopSettings& DesktopSettings::Current() { return g_current; }
int DesktopSettings::revision() { return g_revision; }

void DesktopSettings::LoadCurrent() {
    std::vector<std::string> problems;
    g_current = Read(Settings::Global(), problems);
    ++g_revision;
    const std::string& file = Settings::Global().filePath();
    // Logged after the swap: the record is already usable, with defaults standing in for the bad
    // values.
    for (const std::string& p : problems) Log::Warningf("Settings file '{}': {}", file, p);
}

std::string DesktopSettings::Change(const DesktopSettings& next) {
    // The record changes before the store is tried, so a failed save still leaves the new settings
    // in force. Values are taken as they are; ranges and clashes are checked only in Read, so
    // `next` must already satisfy them.
    g_current = next;
    ++g_revision;
    try {
        Settings::Global().Store(next.ToValues());
    } catch (const SettingsError& e) {
        Log::Warningf("Settings not saved: {}", e.what());
        return e.what();
    }
    return {};
}

void DesktopSettings::Replace(const DesktopSettings& to) {
    g_current = to;
    ++g_revision;
}

// Works on this object, not on Current(). An engine without an input system skips the bindings.
// The UI scale is set through a static call and is not tied to the given engine. The window, shake
// and damage-number settings are not applied here.
void DesktopSettings::ApplyTo(Engine& engine) const {
    engine.time().targetFrameRate = frameRateCap;
    if (auto* in = engine.GetSystem<InputSystem>()) in->SetBindings(bindings);
    Canvas::SetUIScale(uiScale);
}

}  // namespace eng
