/*
 * The driver's hook methods, each forwarding a keyboard operation to the KeyboardLighting it owns.
 * Most hooks first call Sync, which compares the keyboard's key map, live settings and music
 * colours against cached copies (keyToLed_, lastLight_, lastAudio_) and hands over only what
 * differs. The constructor registers the driver as the keyboard's hooks, and the destructor
 * detaches it before stopping the light thread.
 */
#include "device/keyboard_light_driver.h"

namespace device {
// The colour buffer is the keyboard's own (non-const) member, which the
// keyboard exposes read-only; the preview writes it from the light thread.
KeyboardLightingDriver::KeyboardLightingDriver(CVornelKeyboardDevice& keyboard)
    : keyboard_(keyboard),
      lighting_(const_cast<LedColourBuffer&>(keyboard.LedColours()), intensity_,
                keyboard.CommandChannel(), keyboard.Profile()) {
    // Starting every entry at kNoKey lets the first Sync treat each key the keyboard maps as a
    // change.
    keyToLed_.fill(kNoKey);
    lighting_.SetKeyToLed(keyToLed_);
    keyboard_.SetLightingHooks(this);
}

KeyboardLightingDriver::~KeyboardLightingDriver() {
    // Detached first: from then on no key event reaches this driver.
    if (keyboard_.LightingHooks() == this) {
        keyboard_.SetLightingHooks(nullptr);
    }
    lighting_.StopThread();
}

void KeyboardLightingDriver::Sync(CVornelKeyboardDevice& keyboard) {
    bool mapChanged = false;
    for (int j = 0; j < kLedButtons; ++j) {
        const auto led = static_cast<uint8_t>(keyboard.KeyToLed(j));
        if (keyToLed_[static_cast<size_t>(j)] != led) {
            keyToLed_[static_cast<size_t>(j)] = led;
            mapChanged = true;
        }
    }
    if (mapChanged) {
        lighting_.SetKeyToLed(keyToLed_);
    }
    const profile::LightInfo& live = keyboard.LiveLight();
    const DeviceLight& record = keyboard.DeviceLightState();
    // Byte 1 of the settings record is the mode. A mode that differs from the preview's goes
    // through UpdatePreview, which also takes the rest of the live settings, so the else branch
    // only passes on colour and flag changes within the same mode.
    if (record[1] != lighting_.PreviewMode()) {
        lighting_.UpdatePreview(live, keyboard.MutableDeviceLight());
        lastLight_ = live;
    } else if (!(live == lastLight_)) {
        lighting_.SetPreviewLight(live);
        lastLight_ = live;
    }
    const profile::AudioLightInfo& audio = keyboard.AudioLight();
    if (!(audio == lastAudio_)) {
        lastAudio_ = audio;
        lighting_.SetAudioLight(audio);
    }
}

int KeyboardLightingDriver::ApplyLighting(CVornelKeyboardDevice& keyboard) {
    Sync(keyboard);
    const int result = lighting_.ApplyLighting(keyboard.LiveLight(), keyboard.MutableDeviceLight());
    lastLight_ = keyboard.LiveLight();
    // After applying, the lighting's audio settings are written back to the keyboard when they
    // differ. lastAudio_ records them so the next Sync does not send them back.
    const profile::AudioLightInfo audio = lighting_.AudioLight();
    if (!(audio == keyboard.AudioLight())) {
        keyboard.SetAudioLight(audio);
    }
    lastAudio_ = audio;
    return result;
}

void KeyboardLightingDriver::PushLedFrame(CVornelKeyboardDevice& keyboard) {
    Sync(keyboard);
    const int count = keyboard.GetLedCount();
    // A negative count yields an empty list and the loop does not run.
    ledButtons_.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        ledButtons_[static_cast<size_t>(i)] = keyboard.LedButton(i);
    }
    lighting_.PushLedFrame(view_, ledButtons_, keyboard.GetFunctionPage(),
                           keyboard.GetLightControl());
}

void KeyboardLightingDriver::ApplyCustomGroup(CVornelKeyboardDevice& keyboard) {
    Sync(keyboard);
    lighting_.ApplyCustomGroup(keyboard.LiveLight());
    lastLight_ = keyboard.LiveLight();
}

void KeyboardLightingDriver::LoadNameLists(CVornelKeyboardDevice& keyboard) {
    profile::LoadPresetLists(lists_, keyboard.UserDataFolder(),
                             CVornelUSBDevice::DefaultDataFolder(), keyboard.GetDeviceIndex());
    keyboard.SetMacroNames(lists_.macroNames);
    keyboard.SetModeValues(lists_.modeCodes);
}

void KeyboardLightingDriver::StartLightThread(CVornelKeyboardDevice& keyboard) {
    Sync(keyboard);
    lighting_.StartThread();
}

void KeyboardLightingDriver::StopLightThread(CVornelKeyboardDevice&) {
    lighting_.StopThread();
}

// The mode argument is ignored; restart=true forces a preview restart even when the mode is
// unchanged.
void KeyboardLightingDriver::RestartPreview(CVornelKeyboardDevice& keyboard, int) {
    Sync(keyboard);
    lighting_.UpdatePreview(keyboard.LiveLight(), keyboard.MutableDeviceLight(), true);
    lastLight_ = keyboard.LiveLight();
}

// Unlike the other hooks, this one does no Sync first.
void KeyboardLightingDriver::SelectCustomGroup(CVornelKeyboardDevice& keyboard, int group) {
    lighting_.SelectCustomGroup(group, keyboard.MutableDeviceLight());
}

// Runs on the event thread without Sync, using whatever key map the last Sync handed over.
void KeyboardLightingDriver::OnKeyEvent(CVornelKeyboardDevice&, int keyButton, int kind) {
    lighting_.TriggerReactive(keyButton, kind);
}

void KeyboardLightingDriver::OnAudioLevels(CVornelKeyboardDevice&, const uint8_t* data,
                                           size_t length) {
    lighting_.OnAudioLevels(data, length);
}

void KeyboardLightingDriver::OnAudioBands(CVornelKeyboardDevice&, const uint8_t* data,
                                          size_t length) {
    lighting_.OnAudioBands(data, length);
}

}  // namespace device
