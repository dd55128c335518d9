/*
 * Runs the keyboard's lighting preview and its light stream to the device. A worker thread started
 * by StartThread runs repeated passes. Each pass counts tick changes and, once a mode's step
 * period is reached, advances that mode's effect in the shared colour buffer, the intensities and
 * the per-LED hue, phase and marker arrays, all guarded by lock_. Key events reach the reactive
 * modes through TriggerReactive, while ApplyLighting and UpdatePreview copy profile settings into
 * preview_ and restart the effect when the mode changes. On the UI side PushLedFrame repaints
 * changed buttons on a page view and, in modes 29 and 30, streams whole LED frames through
 * writer_. The custom-colour functions paint, fill and load per-group colours, keep them in the
 * profile and send them as tables of 4-bit palette slots.
 */
#include "device/keyboard_light.h"

#include <algorithm>
#include <cstring>

#include "device/keyboard_light_layout.h"
#include "device/palette.h"
#include "platform/debug_output.h"
#include "platform/tick_count.h"

namespace device {
namespace {

// Indexed as [column][row], each cell holding a key index. The neighbour walks and ExtraEffectA
// skip cells equal to kNoKey, and a wave bit for row r sits at bit r of a column's mask byte.
constexpr std::array<std::array<uint8_t, kMatrixRows>, kMatrixColumns> kKeyMatrix = {{
    {255, 255, 255, 255, 84, 105}, {0, 21, 42, 63, 102, 106},     {255, 22, 43, 64, 85, 107},
    {1, 23, 44, 65, 86, 255},      {2, 24, 45, 66, 87, 255},      {3, 25, 46, 67, 88, 255},
    {4, 26, 47, 68, 89, 108},      {5, 27, 48, 69, 90, 255},      {6, 28, 49, 70, 91, 255},
    {7, 29, 50, 71, 92, 255},      {8, 30, 51, 72, 93, 109},      {9, 31, 52, 73, 94, 110},
    {10, 32, 53, 74, 100, 111},    {11, 33, 54, 62, 255, 255},    {12, 255, 255, 255, 255, 112},
    {255, 34, 55, 75, 95, 255},    {13, 35, 56, 255, 255, 113},   {14, 36, 57, 255, 96, 114},
    {15, 37, 58, 255, 255, 115},   {126, 38, 59, 76, 97, 116},    {127, 39, 60, 77, 98, 255},
    {128, 40, 61, 78, 99, 117},    {129, 41, 255, 119, 118, 255},
}};

// Pads the rings shorter than kRingWidth so every row of the table has the same width.
constexpr uint8_t X = 255;
// Each row lists the key indices of one ring, padded with X. It is only handed out through
// KeyRings().
constexpr std::array<std::array<uint8_t, kRingWidth>, kRingCount> kKeyRings = {{
    {51, X, X, X, X, X, X, X, X, X, X, X},
    {30, 50, 71, 72, 52, 31, X, X, X, X, X, X},
    {8, 29, 49, 70, 91, 92, 93, 73, 53, 32, X, X},
    {7, 28, 48, 69, 90, 109, 94, 74, 54, 33, 9, 62},
    {6, 27, 47, 68, 89, 110, 100, 75, 55, 34, 10, 11},
    {5, 26, 46, 67, 88, 108, 95, 111, 112, 56, 35, 12},
    {4, 25, 45, 66, 87, 113, 96, 57, 36, 13, X, X},
    {3, 24, 44, 65, 86, 114, 115, 58, 37, 15, 14, X},
    {2, 23, 43, 64, 85, 107, 97, 76, 59, 38, 126, X},
    {1, 22, 42, 63, 84, 106, 116, 98, 77, 60, 39, 102},
    {0, 21, 105, 17, 18, X, 117, 99, 78, 61, 40, 127},
    {118, 119, 41, 129, 128, X, X, X, X, X, X, X},
}};

// The LED chain in order. Modes 11, 12 and 13 draw from it, LedOrder pads it to kLedButtons
// entries, and IsLedInLayout searches it.
constexpr std::array<uint8_t, kLedOrderCount> kLedOrderKeys = {
    129, 128, 127, 126, 15, 14,  13,  12,  11, 10,  9,  8,  7,   6,   5,   4,   3,   2,   1,
    0,   21,  42,  63,  84, 105, 106, 107, 17, 108, 18, 19, 109, 110, 111, 112, 113, 114, 115,
    116, 117, 118, 119, 41, 40,  39,  38,  37, 36,  35, 34, 33,  32,  31,  30,  29,  28,  27,
    26,  25,  24,  23,  22, 43,  64,  102, 85, 86,  87, 88, 89,  90,  91,  92,  93,  94,  100,
    95,  96,  97,  98,  99, 78,  61,  60,  59, 58,  57, 56, 55,  54,  53,  52,  51,  50,  49,
    48,  47,  46,  45,  44, 65,  66,  67,  68, 69,  70, 71, 72,  73,  74,  62,  75,  76,  77};

// Brings group numbers from the profile or the page into 0..kMaxCustomGroups-1 before they index a
// group. For example, -1 becomes 0.
int ClampGroup(int group) {
    return std::clamp(group, 0, profile::kMaxCustomGroups - 1);
}

// Tick changes between steps per speed 0..4.
constexpr std::array<uint8_t, 5> kPeriodDefault = {5, 4, 3, 2, 1};

}  // namespace

// Returns a reference to the constexpr table, so callers see the same storage on every call.
const std::array<std::array<uint8_t, kMatrixRows>, kMatrixColumns>& KeyMatrix() {
    return kKeyMatrix;
}

const std::array<std::array<uint8_t, kRingWidth>, kRingCount>& KeyRings() {
    return kKeyRings;
}

// Built once, on the first call, as a function-local static. The first kLedOrderCount slots are
// the chain and the remaining slots keep the fill value.
const std::array<uint8_t, kLedButtons>& LedOrder() {
    static const std::array<uint8_t, kLedButtons> order = [] {
        std::array<uint8_t, kLedButtons> o{};
        // Fill first and copy over it, so only the tail past the chain keeps 170.
        o.fill(170);
        std::copy(kLedOrderKeys.begin(), kLedOrderKeys.end(), o.begin());
        return o;
    }();
    return order;
}

// Returns the LED itself when it appears in the chain, otherwise 170, the same value LedOrder uses
// for its unused slots. The search is linear over the whole chain.
int IsLedInLayout(int led) {
    for (uint8_t k : kLedOrderKeys) {
        if (k == led) {
            return led;
        }
    }
    return 170;
}

// Out-of-range indices give nullopt. Values 29 and 30 both map to 0xFE, and any other value is
// truncated to a byte. For example, {5, 29} at index 1 gives 0xFE, and 300 would give 44.
std::optional<uint8_t> DeviceModeValue(const std::vector<int>& modeValues, int index) {
    if (index < 0 || static_cast<size_t>(index) >= modeValues.size()) {
        return std::nullopt;
    }
    const int value = modeValues[static_cast<size_t>(index)];
    if (value == 29 || value == 30) {
        return uint8_t{0xFE};
    }
    return static_cast<uint8_t>(value);
}

// Gives the number of tick changes between steps. Speed is clamped to 0..4, so speed 9 acts like
// 4. Mode 10 at speed 2 gives 7. Modes 14, 16 and 17 ignore speed. Unlisted modes give nullopt,
// which makes RunPassLocked play the effect list instead.
std::optional<uint8_t> StepPeriod(int mode, int speed) {
    const size_t s = static_cast<size_t>(std::clamp(speed, 0, 4));
    switch (mode) {
        case 1:
            return std::array<uint8_t, 5>{4, 4, 3, 2, 1}[s];
        case 2:
            // At speed 4 the period is 0, so stepCounter_ >= 0 holds on every pass and mode 2
            // steps on each one.
            return std::array<uint8_t, 5>{4, 3, 2, 1, 0}[s];
        case 10:
            return std::array<uint8_t, 5>{9, 8, 7, 6, 5}[s];
        case 14:
            return uint8_t{3};
        case 16:
        case 17:
            return uint8_t{4};
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 11:
        case 12:
        case 13:
        case 15:
        case 18:
        case 19:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 30:
        case 33:
            return kPeriodDefault[s];
        default:
            return std::nullopt;
    }
}

// Keeps references to the colour buffer, intensities, channel and profile, so all four must
// outlive this object.
KeyboardLighting::KeyboardLighting(LedColourBuffer& colours, Intensities& intensity,
                                   hid::ReportChannel& channel,
                                   profile::CKeyboardProfiledata& profile)
    : colours_(colours),
      intensity_(intensity),
      channel_(channel),
      profile_(profile),
      writer_([this](const LedFrame& frame) {
          // Frames always go out on stream 0, and a write counts as sent only when the channel
          // answers kResultOk.
          return channel_.LightStreamWrite(0, frame.data(), kLedFrameSize) == hid::kResultOk;
      }) {
    // Until SetKeyToLed installs a map, every key maps to kNoKey.
    keyToLed_.fill(kNoKey);
    // The all-ones value is the same one PushLedFrame restores when the view changes, so buttons
    // are compared against it before their first paint.
    painted_.fill(0xFFFFFFFFu);
    // Starts at 1, matching what ResetEffectsLocked restores.
    columnMarkers_.fill(1);
}

// The thread's lambda captures this, so it has to be joined before any member is destroyed.
KeyboardLighting::~KeyboardLighting() {
    StopThread();
}

// Replaces the whole map that BuildLedFrame and BuildCustomColourTable read to place each key on
// an LED.
void KeyboardLighting::SetKeyToLed(const std::array<uint8_t, kLedButtons>& keyToLed) {
    keyToLed_ = keyToLed;
}

// Seeding under lock_ makes the random placements of modes 11 and 12 and every RandomHue draw
// repeat for a given seed.
void KeyboardLighting::SetRandomSeed(uint32_t seed) {
    std::lock_guard lock(lock_);
    rng_.seed(seed);
}

// Callers hold lock_. Only the mode byte in streamMode_ is atomic and readable without the lock.
void KeyboardLighting::PreviewFromLight(const profile::LightInfo& light) {
    preview_.level = light.Light;
    preview_.direction = light.Fx;
    preview_.multi = light.MultiColor;
    preview_.colour = {light.Red, light.Green, light.Blue, 255};
    preview_.group = light.CustomGroup;
    // The thread is woken only when the selected item really changes, so NextPassWait can
    // recompute the wait for the new mode at once instead of after a whole idle wait.
    if (streamMode_.exchange(light.SelectItem) != light.SelectItem) {
        WakeThread();
    }
}

// Reads everything it needs from the profile before taking lock_, then writes the light fields
// into the caller's device bytes. It restarts the effect when the mode byte differs from what the
// buffer held before. It always returns 1.
int KeyboardLighting::ApplyLighting(profile::LightInfo& currentLight,
                                    std::span<uint8_t, 24> deviceLight) {
    currentLight = profile_.GetLightInfo();
    const profile::AudioLightInfo audio = profile_.GetAudioLightInfo();
    const std::vector<profile::LightInfo> lightList = profile_.GetLightList();
    // The custom effect steps are read only after the light config has been reloaded from its
    // path.
    profile_.LoadLightConfig(profile_.GetLightConfigPath());
    std::vector<profile::LedEffectStep> steps = profile_.GetCustomEffectSteps();

    // The previous mode is taken from the device bytes before they are overwritten, so the restart
    // test compares against the caller's last state, not preview_.
    const uint8_t previous = deviceLight[1];
    deviceLight[1] = currentLight.SelectItem;
    deviceLight[2] = currentLight.Light;
    deviceLight[3] = currentLight.Speed;
    deviceLight[5] = currentLight.MultiColor;
    deviceLight[6] = currentLight.Red;
    deviceLight[7] = currentLight.Green;
    deviceLight[8] = currentLight.Blue;
    deviceLight[22] = currentLight.CustomGroup;

    std::unique_lock lock(lock_);
    audio_ = audio;
    PreviewFromLight(currentLight);
    preview_.mode = deviceLight[1];
    preview_.speed = deviceLight[3];
    // Mode 19 always restarts, so its custom colours are reloaded even when the mode stays the
    // same.
    const bool restart = preview_.mode != previous || preview_.mode == 19;
    if (restart) {
        ResetEffectsLocked();
        EnterModeLocked(preview_.mode);
    }
    // One AreaState per light-list entry, capped at the colour buffer's size.
    area_.clear();
    for (size_t i = 0; i < lightList.size() && i < colours_.Size(); ++i) {
        AreaState s;
        s.item = lightList[i];
        area_.push_back(s);
    }
    // Mode 24 starts from zero hues even when no restart happened.
    if (preview_.mode == 24) {
        hue_.fill(0);
    }
    // The effect list is replaced and replayed from its first step, and the step count starts
    // over.
    stepCounter_ = 0;
    effectList_ = std::move(steps);
    effectStepIndex_ = 0;
    effectStepStarted_ = false;
    // The lock is dropped before ShowGroupOnPage, for the reason given there.
    lock.unlock();
    if (restart && deviceLight[1] == 19) {
        ShowGroupOnPage(ClampGroup(profile_.GetCustomLightModeGroupIndex()));
    }
    return 1;
}

// Works like ApplyLighting but reads the device bytes without changing them and compares the mode
// with preview_.mode. The restart flag forces a reset even when the mode is unchanged.
void KeyboardLighting::UpdatePreview(const profile::LightInfo& currentLight,
                                     std::span<const uint8_t, 24> deviceLight, bool restart) {
    bool showGroup = false;
    {
        std::lock_guard lock(lock_);
        const uint8_t previous = preview_.mode;
        PreviewFromLight(currentLight);
        preview_.mode = deviceLight[1];
        preview_.speed = deviceLight[3];
        if (restart || preview_.mode != previous || preview_.mode == 19) {
            ResetEffectsLocked();
            EnterModeLocked(preview_.mode);
            // Only decided under the lock; the page is updated after the lock scope ends.
            showGroup = preview_.mode == 19;
        }
    }
    if (showGroup) {
        ShowGroupOnPage(ClampGroup(profile_.GetCustomLightModeGroupIndex()));
    }
}

// Updates the preview fields and speed but leaves the mode and all effect state as they are, so no
// restart happens.
void KeyboardLighting::SetPreviewLight(const profile::LightInfo& currentLight) {
    std::lock_guard lock(lock_);
    PreviewFromLight(currentLight);
    preview_.speed = currentLight.Speed;
}

void KeyboardLighting::SetAudioLight(const profile::AudioLightInfo& audio) {
    std::lock_guard lock(lock_);
    audio_ = audio;
}

// Returns a copy taken under lock_.
profile::AudioLightInfo KeyboardLighting::AudioLight() const {
    std::lock_guard lock(lock_);
    return audio_;
}

int KeyboardLighting::PreviewMode() const {
    std::lock_guard lock(lock_);
    return preview_.mode;
}

void KeyboardLighting::ResetEffects() {
    std::lock_guard lock(lock_);
    ResetEffectsLocked();
}

// The caller must hold lock_. This clears every counter, per-LED array, wave mask and intensity,
// so the next step begins from zero.
void KeyboardLighting::ResetEffectsLocked() {
    stepCounter_ = 0;
    stage_ = 0;
    stageCounter_ = 0;
    phaseA_ = 0;
    phaseB_ = 0;
    counters_ = PreviewCounters{};
    hue_.fill(0);
    phase_.fill(0);
    marker_.fill(0);
    for (auto& mask : waveMasks_) {
        mask.fill(0);
    }
    for (auto& v : intensity_) {
        v.store(0, std::memory_order_relaxed);
    }
    levels_.fill(0);
    lastHeights_.fill(0);
    levelsFresh_ = false;
    beatAccumulator_ = 0;
    // Markers go back to 1, as in the constructor, not to 0 like the other arrays.
    columnMarkers_.fill(1);
    // A new mode starts from a dark picture; mode 19 loads its colours next.
    colours_.Fill(LedColour{});
}

void KeyboardLighting::EnterMode(int mode) {
    std::lock_guard lock(lock_);
    EnterModeLocked(mode);
}

// Seeds per-mode state after a reset. The caller must hold lock_.
void KeyboardLighting::EnterModeLocked(int mode) {
    switch (mode) {
        case 11:
            // Makes 24 random picks from the chain. The same LED can be picked more than once, so
            // fewer than 24 LEDs may light.
            for (int i = 0; i < 24; ++i) {
                const uint8_t led = LedOrder()[rng_() % kLedOrderCount];
                SetIntensity(led, static_cast<uint8_t>(rng_() % 256));
                hue_[led] = RandomHue();
            }
            return;
        case 12:
            for (uint8_t led : kLedOrderKeys) {
                // Each chain LED gets a random phase in 0..191 and a random hue.
                phase_[led] = static_cast<uint8_t>(rng_() % 192);
                hue_[led] = RandomHue();
            }
            return;
        case 13:
            // A snake: phases fall along the LED chain, so the lit part moves.
            for (size_t p = 0; p < kLedOrderCount; ++p) {
                const uint8_t led = kLedOrderKeys[p];
                // Worked values: position 0 gets phase 191, position 1 gets 185, and position 32
                // wraps back to 191, so the pattern repeats every 32 LEDs. The hue at position 40
                // is 200 % 192 = 8.
                phase_[led] = static_cast<uint8_t>(191 - (p * 6) % 192);
                hue_[led] = static_cast<uint8_t>((p * 5) % 192);
            }
            return;
        case 14:
            phaseA_ = 0;
            marker_.fill(0);
            return;
        case 19:
            // Runs after the reset has blackened the buffer, so LEDs without a stored colour stay
            // dark.
            LoadCustomColoursLocked();
            return;
        default: {
            // Start hues: +33 per LED, +97 after a sum between 160 and 222.
            unsigned h = 0;
            // Worked values: the hues run 0, 33, 66, 99, 132, 165; since 165 lies in 160..222, the
            // next is (165 + 97) % 256 = 6.
            for (size_t i = 0; i < kLedButtons; ++i) {
                hue_[i] = static_cast<uint8_t>(h);
                h = (h + ((h >= 160 && h <= 222) ? 97u : 33u)) % 256u;
            }
            return;
        }
    }
}

// ---- Light thread ----------------------------------------------------------

void KeyboardLighting::StartThread() {
    // Stops and joins any earlier thread first, so only one light thread runs.
    StopThread();
    thread_.Start(
        [this](const platform::StopEvent& stop) {
            {
                // The first pass of the new run then only records the tick and does not count the
                // time since the last run.
                std::lock_guard lock(lock_);
                tickKnown_ = false;
            }
            {
                // Clears flags left over from a previous run, which would otherwise end the new
                // loop at once or wake it early.
                std::lock_guard wakeLock(wakeMutex_);
                wakeStopping_ = false;
                wakeRequested_ = false;
            }
            // The loop ends only when wakeStopping_ turns true. The hook is given the stop event
            // together with that flag, its mutex and the condition variable, and it lives for the
            // whole loop.
            const platform::ScopedStopHook hook =
                platform::RaiseOnStop(stop, wakeMutex_, wakeCv_, wakeStopping_);
            // The very first pass comes after 1 ms. Every later wait is computed by NextPassWait.
            std::chrono::milliseconds wait{1};
            for (;;) {
                {
                    std::unique_lock wakeLock(wakeMutex_);
                    // Returns on timeout, on stop or on a wake request. Clearing wakeRequested_
                    // below makes one request cause one early pass.
                    wakeCv_.wait_for(wakeLock, wait,
                                     [this] { return wakeStopping_ || wakeRequested_; });
                    if (wakeStopping_) {
                        break;
                    }
                    wakeRequested_ = false;
                }
                // While the channel is closed no pass runs and the channel is checked again every
                // 100 ms.
                if (!channel_.IsOpen()) {
                    wait = std::chrono::milliseconds(100);
                    continue;
                }
                // While the channel reports a sync hold, the pass is skipped but the next wait is
                // still computed.
                if (!channel_.LightSyncHold()) {
                    Pass();
                }
                // Steady-clock milliseconds are only used modulo kTickStepMs, so their epoch does
                // not matter.
                wait = NextPassWait(
                    static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count()));
            }
            platform::DebugOutput("KB灯光线程设定退出");
        },
        "qx70-light");
}

// Wakes the thread only when the preview goes from hidden to shown, so it leaves the idle wait
// immediately.
void KeyboardLighting::SetPreviewShown(bool shown) {
    if (previewShown_.exchange(shown) != shown && shown) {
        WakeThread();
    }
}

// The flag is set under wakeMutex_ so the wait predicate in the thread loop cannot miss it.
void KeyboardLighting::WakeThread() {
    std::lock_guard wakeLock(wakeMutex_);
    wakeRequested_ = true;
    wakeCv_.notify_all();
}

// With the preview hidden and a mode other than 29 or 30, the thread waits the idle interval.
std::chrono::milliseconds KeyboardLighting::NextPassWait(uint64_t nowMs) const {
    const uint8_t mode = streamMode_.load();
    if (!previewShown_.load() && mode != 29 && mode != 30) {
        return std::chrono::milliseconds(kIdlePassMs);
    }
    // Steps are counted in tick changes: sleep until the next one instead of
    // polling the clock every millisecond.
    const uint64_t nextTick = platform::kTickStepMs - nowMs % platform::kTickStepMs + 1;
    // A mode that only steps every few ticks (and then runs no area effects)
    // changes nothing in between: sleep through to the tick of its step.
    std::lock_guard lock(lock_);
    // The period comes from preview_.mode, while the idle test above uses the atomic streamMode_.
    const std::optional<uint8_t> period = StepPeriod(preview_.mode, preview_.speed);
    // For example, with period 5 and stepCounter_ at 1, three more whole ticks are added after the
    // next one. Modes without a period add none.
    const uint32_t ticksLeft =
        period && *period > stepCounter_ + 1 ? *period - stepCounter_ - 1 : 0;
    // When nowMs is 4 ms past a step boundary, nextTick is kTickStepMs − 3, so the wake lands just
    // after the coming tick change.
    return std::chrono::milliseconds(nextTick + uint64_t{ticksLeft} * platform::kTickStepMs);
}

// Waits at most one second for the join and passes three texts, one for each join outcome.
void KeyboardLighting::StopThread() {
    if (thread_.Started()) {
        thread_.StopAndJoin(
            std::chrono::milliseconds(1000),
            platform::JoinTexts{"线程退出：：对象处于激发状态\n",
                                "线程退出：：对象处于非激发状态，超时\n", "线程退出：：错误\n"});
    }
}

// The tick is read before taking lock_, so time spent waiting for the lock is not counted.
void KeyboardLighting::Pass() {
    const uint32_t now = platform::TickCount();
    std::lock_guard lock(lock_);
    RunPassLocked(now);
}

// The caller must hold lock_. Each pass steps the current mode at most once and then always runs
// the area effects.
void KeyboardLighting::RunPassLocked(uint32_t now) {
    bool tickChanged = false;
    if (!tickKnown_) {
        lastTick_ = now;
        tickKnown_ = true;
    } else if (now - lastTick_ > 1) {
        // A thread that slept through several tick changes counts them all,
        // so the effect keeps its pace however the passes fall.
        stepCounter_ += std::max<uint32_t>(1, (now - lastTick_) / platform::kTickStepMs);
        // For example, a gap of 2.5 tick steps adds 2, and the leftover half step is lost because
        // lastTick_ jumps to now.
        lastTick_ = now;
        tickChanged = true;
    }
    const int mode = preview_.mode;
    // Mode 29 has no StepPeriod entry. It steps once at least two tick changes have been counted.
    if (mode == 29) {
        if (stepCounter_ > 1) {
            StepMode29();
            stepCounter_ = 0;
        }
    } else if (const std::optional<uint8_t> period = StepPeriod(mode, preview_.speed)) {
        // A period of 0 steps on every pass.
        if (stepCounter_ >= *period) {
            StepLocked(mode, now);
            stepCounter_ = 0;
        }
    } else {
        // Modes without a period replay the custom effect list on every pass, told whether a tick
        // changed.
        PlayEffectList(now, tickChanged);
    }
    // Area effects run on every pass, whether or not a step happened.
    RunAreaEffects(now, tickChanged);
}

void KeyboardLighting::Step(int mode) {
    const uint32_t now = platform::TickCount();
    std::lock_guard lock(lock_);
    StepLocked(mode, now);
}

// Copies the preview settings into a PreviewLight for the helper functions that take one, then
// dispatches on mode. The caller must hold lock_.
void KeyboardLighting::StepLocked(int mode, uint32_t now) {
    PreviewLight light;
    light.direction = preview_.direction;
    light.multiColour = preview_.multi;
    light.brightness = preview_.level;
    light.speed = preview_.speed;
    light.colour = preview_.colour;
    switch (mode) {
        case 1:
            StepMode1();
            break;
        case 2:
            StepMode2();
            break;
        case 3:
            device::PreviewSpectrum(light, counters_, colours_);
            break;
        case 4:
            PreviewBreathWheel();
            break;
        case 5:
            PreviewStatic();
            break;
        case 6:
        case 25:
            StepMode6And25();
            break;
        case 7:
            StepMode7();
            break;
        case 8:
            StepMode8();
            break;
        case 9:
            StepMode9();
            break;
        case 10:
            StepMode10();
            break;
        case 11:
            StepMode11();
            break;
        case 12:
        // Both modes share the twinkle step; EnterModeLocked gives them different starting phases.
        case 13:
            StepTwinkle();
            break;
        case 14:
            StepMode14();
            break;
        case 15:
            StepMode15();
            break;
        case 16:
            StepMode16();
            break;
        case 17:
            device::PreviewOff(colours_);
            break;
        case 18:
            StepMode18();
            break;
        case 19:
            StepMode19();
            break;
        case 21:
            StepMode21();
            break;
        case 22:
            StepMode22();
            break;
        case 23:
            device::PreviewBlink(light, counters_, now, colours_);
            break;
        case 24:
            StepMode24();
            break;
        case 26:
            device::PreviewBreathFourColours(light, counters_, colours_);
            break;
        case 27:
            device::PreviewBlinkFourColours(light, counters_, now, colours_);
            break;
        case 28:
            StepMode28();
            break;
        case 29:
            StepMode29();
            break;
        case 30:
            StepMode30();
            break;
        case 33:
            StepMode33();
            break;
        default:
            // Any mode not listed plays the effect list as if a tick had changed.
            PlayEffectList(now, true);
            break;
    }
}

// ---- Reactive effects ------------------------------------------------------

void KeyboardLighting::TriggerReactive(int key, int kind) {
    // Key events only affect modes 6, 7, 8 and 25. In other modes they are ignored.
    std::lock_guard lock(lock_);
    switch (preview_.mode) {
        case 25:
            TriggerMode25Locked(key, kind);
            break;
        case 7:
        case 8:
            TriggerWaveLocked(key, kind);
            break;
        case 6:
            TriggerMode6Locked(key, kind);
            break;
        default:
            break;
    }
}

void KeyboardLighting::TriggerWave(int key, int kind) {
    std::lock_guard lock(lock_);
    TriggerWaveLocked(key, kind);
}

// Only kind 1 starts a wave. The key's row bit is set in its column in all four masks, which
// ExtraEffectB then moves in four directions. For example, column 3, row 2 gives mask[3] |= 0x04.
void KeyboardLighting::TriggerWaveLocked(int key, int kind) {
    if (kind != 1) {
        return;
    }
    const Cell cell = CellOf(key);
    if (!cell.valid) {
        return;
    }
    for (auto& mask : waveMasks_) {
        mask[static_cast<size_t>(cell.column)] |= static_cast<uint8_t>(1u << cell.row);
    }
}

void KeyboardLighting::TriggerMode6(int key, int kind) {
    std::lock_guard lock(lock_);
    TriggerMode6Locked(key, kind);
}

// Keys outside 0..kLedButtons-1 and kinds other than 1 or 2 are ignored. Kind 1 marks the key
// rising and kind 2 falling, and either way the key lights fully with a new random hue.
void KeyboardLighting::TriggerMode6Locked(int key, int kind) {
    if (key < 0 || key >= kLedButtons || (kind != 1 && kind != 2)) {
        return;
    }
    marker_[static_cast<size_t>(key)] = kind == 1 ? kRising : kFalling;
    SetIntensity(key, 255);
    hue_[static_cast<size_t>(key)] = RandomHue();
}

void KeyboardLighting::TriggerMode25(int key, int kind) {
    std::lock_guard lock(lock_);
    TriggerMode25Locked(key, kind);
}

// A press holds the key and brightens each key within two columns and two rows of it. A release
// lets the key fall, together with those neighbours that no other held key still covers.
void KeyboardLighting::TriggerMode25Locked(int key, int kind) {
    const Cell cell = CellOf(key);
    if (!cell.valid || (kind != 1 && kind != 2)) {
        return;
    }
    if (kind == 1) {
        marker_[static_cast<size_t>(key)] = kHeld;
        SetIntensity(key, 255);
        hue_[static_cast<size_t>(key)] = RandomHue();
    } else {
        marker_[static_cast<size_t>(key)] = kFalling;
    }
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            const int c = cell.column + dc;
            const int r = cell.row + dr;
            if ((dc == 0 && dr == 0) || c < 0 || c >= kMatrixColumns || r < 0 || r >= kMatrixRows) {
                continue;
            }
            const uint8_t n = kKeyMatrix[static_cast<size_t>(c)][static_cast<size_t>(r)];
            // Neighbours held by their own press keep their marker and brightness.
            if (n == kNoKey || marker_[n] == kHeld) {
                continue;
            }
            if (kind == 1) {
                // Adds 60, capped at 255. For example, 220 becomes 255 and 100 becomes 160.
                SetIntensity(n, static_cast<uint8_t>(std::min(255, IntensityOf(n) + 60)));
                // A lit neighbour takes the pressed key's hue.
                hue_[n] = hue_[static_cast<size_t>(key)];
                marker_[n] = kLit;
            } else if (!IsNeighbourHeld(c, r, key)) {
                marker_[n] = kFalling;
            }
        }
    }
}

// Scans the 5×5 block, including the centre cell, and skips only the key passed in.
bool KeyboardLighting::IsNeighbourHeld(int column, int row, int key) const {
    for (int dc = -2; dc <= 2; ++dc) {
        for (int dr = -2; dr <= 2; ++dr) {
            const int c = column + dc;
            const int r = row + dr;
            if (c < 0 || c >= kMatrixColumns || r < 0 || r >= kMatrixRows) {
                continue;
            }
            const uint8_t n = kKeyMatrix[static_cast<size_t>(c)][static_cast<size_t>(r)];
            if (n != kNoKey && n != key && marker_[n] == kHeld) {
                return true;
            }
        }
    }
    return false;
}

void KeyboardLighting::ClearWaveMasks() {
    std::lock_guard lock(lock_);
    for (auto& mask : waveMasks_) {
        mask.fill(0);
    }
}

// An out-of-range column gives four zero masks instead of indexing past the arrays.
std::array<uint8_t, 4> KeyboardLighting::WaveMasks(int column) const {
    std::lock_guard lock(lock_);
    if (column < 0 || column >= kMatrixColumns) {
        return {};
    }
    const size_t c = static_cast<size_t>(column);
    return {waveMasks_[0][c], waveMasks_[1][c], waveMasks_[2][c], waveMasks_[3][c]};
}

// ORs the four masks per column and lights each flagged key fully. A new random hue is drawn only
// in multi-colour mode.
void KeyboardLighting::ExtraEffectA() {
    for (size_t c = 0; c < kMatrixColumns; ++c) {
        const uint8_t bits =
            waveMasks_[0][c] | waveMasks_[1][c] | waveMasks_[2][c] | waveMasks_[3][c];
        for (size_t r = 0; r < kMatrixRows; ++r) {
            const uint8_t led = kKeyMatrix[c][r];
            if (led == kNoKey || (bits & (1u << r)) == 0) {
                continue;
            }
            SetIntensity(led, 255);
            if (preview_.multi) {
                hue_[led] = RandomHue();
            }
        }
    }
}

// Each call moves mask 0 one column toward column 0 and mask 1 one column toward the last column.
// Mask 2 shifts its bits to lower rows and mask 3 to higher rows. Bits pushed off any edge vanish;
// for example, mask 3 at 0x20 becomes 0x40 & 0x3F = 0.
void KeyboardLighting::ExtraEffectB() {
    auto& left = waveMasks_[0];
    auto& right = waveMasks_[1];
    for (size_t c = 0; c + 1 < kMatrixColumns; ++c) {
        left[c] = left[c + 1];
    }
    left[kMatrixColumns - 1] = 0;
    for (size_t c = kMatrixColumns - 1; c > 0; --c) {
        right[c] = right[c - 1];
    }
    right[0] = 0;
    for (size_t c = 0; c < kMatrixColumns; ++c) {
        waveMasks_[2][c] = static_cast<uint8_t>(waveMasks_[2][c] >> 1);
        waveMasks_[3][c] = static_cast<uint8_t>((waveMasks_[3][c] << 1) & 0x3F);
    }
}

// ---- Frame stream ----------------------------------------------------------

void KeyboardLighting::BuildLedFrame(LedFrame& frame) const {
    // Zeroes the frame first, so LEDs that no key maps to stay dark. Keys whose LED is at or
    // beyond kFrameLeds are skipped, and when two keys share an LED the later key wins.
    frame.fill(0);
    const size_t count = std::min<size_t>(colours_.Size(), kLedButtons);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t d = keyToLed_[i];
        if (d >= kFrameLeds) {
            continue;  // no LED, or one the frame does not carry
        }
        const LedColour c = colours_.Get(i);
        // Scales by alpha with a shift. For example, r = 200 with alpha 128 gives 100, and with
        // alpha 255 gives 199.
        frame[3u * d] = static_cast<uint8_t>(c.r * c.alpha >> 8);
        frame[3u * d + 1] = static_cast<uint8_t>(c.g * c.alpha >> 8);
        frame[3u * d + 2] = static_cast<uint8_t>(c.b * c.alpha >> 8);
    }
}

void KeyboardLighting::PushLedFrame(DevicePageView* view, const std::vector<int>& ledButtons,
                                    int functionPage, int lightControl) {
    // When lightControl is 0, neither the page nor the device stream is updated.
    if (lightControl == 0) {
        return;
    }
    const size_t count = std::min<size_t>(colours_.Size(), kLedButtons);
    // The frame timer runs several times per tick; between steps of the
    // light thread nothing changes but the page's visibility, which is
    // looked at again once per tick.
    const uint32_t generation = colours_.Generation();
    const uint32_t tick = platform::TickCount();
    // The page is repainted only when the colours, tick, page or view changed since the last push.
    const bool fresh = generation != pushedGeneration_ || tick != pushedTick_ ||
                       functionPage != pushedPage_ || view != pushedView_;
    if (view != nullptr && fresh) {
        if (view != pushedView_) {
            painted_.fill(0xFFFFFFFFu);  // a new page has nothing painted yet
        }
        pushedGeneration_ = generation;
        pushedTick_ = tick;
        pushedPage_ = functionPage;
        pushedView_ = view;
        for (size_t i = 0; i < count && i < ledButtons.size(); ++i) {
            const int button = ledButtons[i];
            if (button < 0) {
                continue;
            }
            LedColour c = colours_.Get(i);
            // Off page 1, or on a hidden button, the button is painted black.
            if (functionPage != 1 || !view->IsButtonVisible(button)) {
                c = LedColour{};
            }
            // Packs red low, then blue, then green. For example, r = 1, g = 2, b = 3 gives
            // 0x020301.
            const uint32_t word = uint32_t{c.r} | uint32_t{c.b} << 8 | uint32_t{c.g} << 16;
            // Only changed buttons are handed over, so an idle picture costs
            // no repaint.
            const uint32_t key = word | uint32_t{c.alpha} << 24;
            if (painted_[i] != key) {
                painted_[i] = key;
                view->SetButtonColour(button, word, c.alpha);
            }
        }
    }
    // Only modes 29 and 30, read from the atomic streamMode_, stream frames to the device.
    const uint8_t mode = streamMode_.load();
    if (mode != 29 && mode != 30) {
        return;
    }
    const uint32_t now = platform::TickCount();
    // The writer reports the tick of a failed write. Skipping is measured from that tick, not from
    // now.
    if (const std::optional<uint32_t> failed = writer_.TakeFailure()) {
        // Instead of sleeping on the UI thread: skip frames for 200 ms.
        streamPaused_ = true;
        streamResumeTick_ = *failed;
        submittedValid_ = false;  // the keyboard may not show the last one
    }
    if (streamPaused_) {
        // Unsigned subtraction keeps the 200 ms test right across tick wraparound.
        if (now - streamResumeTick_ >= 200) {
            streamPaused_ = false;
        } else {
            framesSkipped_.fetch_add(1);
            return;
        }
    }
    LedFrame frame;
    BuildLedFrame(frame);
    // The timer runs four times per tick and the colours change at most once
    // per tick: each frame the keyboard already shows would cost a full
    // chunked write for nothing.
    if (submittedValid_ && mode == submittedMode_ && frame == submitted_ &&
        now - submittedTick_ < kUnchangedFrameResendMs) {
        // An unchanged frame is skipped and counted, but it is sent again once
        // kUnchangedFrameResendMs has passed since the last submit.
        ++framesUnchanged_;
        return;
    }
    submitted_ = frame;
    submittedValid_ = true;
    submittedMode_ = mode;
    submittedTick_ = now;
    // A failed write is not seen here; it shows up on a later call through TakeFailure.
    writer_.Submit(frame);
}

// ---- Custom colours --------------------------------------------------------

CustomColourTable KeyboardLighting::BuildCustomColourTable(
    const std::vector<LedColour>& colours) const {
    // Packs one 4-bit slot per LED: byte d/2 holds even LEDs in its low nibble and odd LEDs in its
    // high nibble. Black gives slot 0 and any other colour its palette slot plus 1. For example, d
    // = 5 with slot 3 sets the high nibble of table[2] to 3.
    CustomColourTable table{};
    const size_t count = std::min<size_t>(colours.size(), kLedButtons);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t d = keyToLed_[i];
        if (d >= kTableLeds) {
            continue;
        }
        const LedColour c = colours[i];
        const bool black = c.r == 0 && c.g == 0 && c.b == 0;
        const uint8_t slot = black ? 0 : static_cast<uint8_t>(PaletteSlotOf(c.r, c.g, c.b) + 1);
        uint8_t& byte = table[d / 2u];
        if (d % 2 == 0) {
            byte = static_cast<uint8_t>((byte & 0xF0) | slot);
        } else {
            byte = static_cast<uint8_t>((byte & 0x0F) | slot << 4);
        }
    }
    return table;
}

namespace {

// Copies the fields one for one, alpha included, keeping the list's order and length.
std::vector<LedColour> ToLedColours(const std::vector<profile::LightColorInfo>& list) {
    std::vector<LedColour> out;
    out.reserve(list.size());
    for (const auto& c : list) {
        out.push_back({c.Red, c.Green, c.Blue, c.Alpha});
    }
    return out;
}

// The result always has the buffer's length, one entry per colour.
std::vector<profile::LightColorInfo> ToProfileColours(const LedColourBuffer& buffer) {
    std::vector<profile::LightColorInfo> out(buffer.Size());
    for (size_t i = 0; i < buffer.Size(); ++i) {
        const LedColour c = buffer.Get(i);
        out[i] = {c.r, c.g, c.b, c.alpha};
    }
    return out;
}

// Copies the buffer so the table is built from one fixed picture.
std::vector<LedColour> Snapshot(const LedColourBuffer& buffer) {
    std::vector<LedColour> out(buffer.Size());
    for (size_t i = 0; i < buffer.Size(); ++i) {
        out[i] = buffer.Get(i);
    }
    return out;
}

}  // namespace

// Returns false for an LED outside the buffer, or when the page has no selected group. In the
// second case the buffer colour has already been set.
bool KeyboardLighting::PaintCustomKey(int led, const profile::LightInfo& currentLight) {
    if (led < 0 || static_cast<size_t>(led) >= colours_.Size()) {
        return false;
    }
    const LedColour c{currentLight.Red, currentLight.Green, currentLight.Blue, 255};
    {
        // Under the lock: the mode 19 step rewrites every colour with its
        // alpha, and would otherwise put back the colour it read before.
        std::lock_guard lock(lock_);
        colours_.Set(static_cast<size_t>(led), c);
    }
    // Stored one above the palette slot, since 0 is the off slot in the tables.
    currentPaletteSlot_ = PaletteSlotOf(c.r, c.g, c.b) + 1;
    const int group = lightPage_ != nullptr ? lightPage_->SelectedCustomGroup() : -1;
    if (group < 0) {
        return false;
    }
    paintedGroup_ = ClampGroup(group);
    // The whole buffer, not only the painted key, is stored into the group.
    profile_.SetCustomLightColors(paintedGroup_, ToProfileColours(colours_));
    return true;
}

// While paintedGroup_ is negative nothing is sent and kResultNoAnswer is returned. Otherwise the
// group's table is written at group × kCustomGroupStride.
int KeyboardLighting::SendPaintedGroup() {
    if (paintedGroup_ < 0) {
        return hid::kResultNoAnswer;
    }
    const CustomColourTable table = BuildCustomColourTable(Snapshot(colours_));
    return channel_.StreamChunkedWrite(kCmdCustomColours,
                                       static_cast<uint32_t>(paintedGroup_) * kCustomGroupStride,
                                       table.data(), kCustomTableSize);
}

// Saves the profile and sends the group only when the paint reached a group.
void KeyboardLighting::SetCustomKeyColour(int led, const profile::LightInfo& currentLight) {
    if (!PaintCustomKey(led, currentLight)) {
        return;
    }
    profile_.Save();
    SendPaintedGroup();
}

// Sends to the group the profile currently names, clamped into range.
int KeyboardLighting::SendCustomColourTable(const std::vector<LedColour>& colours) {
    const CustomColourTable table = BuildCustomColourTable(colours);
    const int group = ClampGroup(profile_.GetCustomLightModeGroupIndex());
    return channel_.StreamChunkedWrite(kCmdCustomColours,
                                       static_cast<uint32_t>(group) * kCustomGroupStride,
                                       table.data(), kCustomTableSize);
}

// Loads the group chosen in the settings, copies its colours into the buffer under the lock, and
// sends them.
void KeyboardLighting::ApplyCustomGroup(profile::LightInfo& currentLight) {
    currentLight = profile_.GetLightInfo();
    SetPreviewLight(currentLight);
    // The group just chosen is the settings' one; the index the profile
    // keeps beside it follows, or the previous group's colours would be
    // shown and sent.
    const int group = ClampGroup(currentLight.CustomGroup);
    profile_.SetCustomLightModeGroupIndex(group);
    const std::vector<LedColour> list =
        ToLedColours(profile_.GetCustomLightColors(group, static_cast<int>(colours_.Size())));
    {
        std::lock_guard lock(lock_);
        for (size_t i = 0; i < list.size() && i < colours_.Size(); ++i) {
            colours_.Set(i, list[i]);
        }
    }
    SendCustomColourTable(list);
}

// Sends nothing and returns 0 unless mode 19 is showing. Otherwise every byte carries the same
// slot in both nibbles, so every LED in the table gets one colour.
int KeyboardLighting::SendFillTable() {
    uint8_t group = 0;
    {
        std::lock_guard lock(lock_);
        if (preview_.mode != 19) {
            return 0;
        }
        group = preview_.group;
    }
    CustomColourTable table;
    // The slot is clamped to 0..15 so it fits a nibble; 0 turns the LEDs off.
    const uint8_t slot = static_cast<uint8_t>(std::clamp(currentPaletteSlot_, 0, 15));
    table.fill(static_cast<uint8_t>(slot | slot << 4));
    return channel_.StreamChunkedWrite(
        kCmdCustomColours, static_cast<uint32_t>(ClampGroup(group)) * kCustomGroupStride,
        table.data(), kCustomTableSize);
}

// When on, the picker colour is snapped to its palette entry, written back into currentLight and
// used as the fill. When off, every LED is filled black and the slot becomes 0.
void KeyboardLighting::FillCustomColour(bool on, profile::LightInfo& currentLight) {
    LedColour fill{};
    if (on) {
        // The device can only show palette colours: snap the picker colour.
        const int slot = PaletteSlotOf(currentLight.Red, currentLight.Green, currentLight.Blue);
        const PaletteColour p = Palette()[static_cast<size_t>(slot)];
        currentPaletteSlot_ = slot + 1;
        currentLight.Red = p.r;
        currentLight.Green = p.g;
        currentLight.Blue = p.b;
        SetPreviewLight(currentLight);
        fill = {p.r, p.g, p.b, 255};
    } else {
        currentPaletteSlot_ = 0;
    }
    // Fills at most the first 130 colours of the buffer.
    const size_t count = std::min<size_t>(colours_.Size(), 130);
    {
        std::lock_guard lock(lock_);
        for (size_t i = 0; i < count; ++i) {
            colours_.Set(i, fill);
        }
    }
    // The fill is sent before it is stored, and it is stored and saved only when the page has a
    // selected group.
    SendFillTable();
    const int group = lightPage_ != nullptr ? lightPage_->SelectedCustomGroup() : -1;
    if (group >= 0) {
        profile_.SetCustomLightColors(ClampGroup(group), ToProfileColours(colours_));
        profile_.Save();
    }
}

// Clamps the group, then updates the page, the profile index, device byte 22 and preview_.group,
// and saves the profile.
void KeyboardLighting::SelectCustomGroup(int group, std::span<uint8_t, 24> deviceLight) {
    group = ClampGroup(group);
    if (lightPage_ != nullptr) {
        lightPage_->ShowCustomGroup(group);
    }
    profile_.SetCustomLightModeGroupIndex(group);
    deviceLight[22] = static_cast<uint8_t>(group);
    {
        std::lock_guard lock(lock_);
        preview_.group = static_cast<uint8_t>(group);
    }
    profile_.Save();
}

// The caller must hold lock_. Returns the clamped group whose colours were loaded; buffer entries
// beyond the stored list keep their old colours.
int KeyboardLighting::LoadCustomColoursLocked() {
    const int group = ClampGroup(profile_.GetCustomLightModeGroupIndex());
    const std::vector<profile::LightColorInfo> list =
        profile_.GetCustomLightColors(group, static_cast<int>(colours_.Size()));
    for (size_t i = 0; i < list.size() && i < colours_.Size(); ++i) {
        colours_.Set(i, {list[i].Red, list[i].Green, list[i].Blue, list[i].Alpha});
    }
    return group;
}

// Loads under the lock, then shows the group on the page after releasing it.
void KeyboardLighting::EnterMode19() {
    int group = 0;
    {
        std::lock_guard lock(lock_);
        group = LoadCustomColoursLocked();
    }
    ShowGroupOnPage(group);
}

void KeyboardLighting::ShowGroupOnPage(int group) {
    // Outside the lock: the page may call back into the lighting.
    if (lightPage_ != nullptr) {
        lightPage_->ShowCustomGroup(group);
    }
}

// The fill table is sent only when mode 19 is the preview mode.
void KeyboardLighting::ReloadCustomColours() {
    EnterMode19();
    SendFillTable();
}

}  // namespace device
