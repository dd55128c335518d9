/*
 * Turns one LightEdit into a changed LightInfo and carries it through the device. ApplyLightEdit
 * is the pure step, and ApplyLightLive stores and shows its result. SendLight and SaveLight push
 * the stored settings out, and ChangeLight runs those three in order before refreshing the page. A
 * keyboard keeps the edited settings in its profile, every other device in its live state.
 */
#include "device/light_change.h"

#include <algorithm>

#include "device/keyboard_device.h"

namespace device {
namespace {

// Out-of-range values saturate rather than wrap: 300 becomes 255 and -5 becomes 0.
uint8_t Byte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

// `light` is taken by value, so the caller's copy stays untouched and only the returned copy
// carries the edit.
profile::LightInfo ApplyLightEdit(profile::LightInfo light, const LightEdit& edit) {
    switch (edit.field) {
        case LightField::Mode:
            light.SelectItem = Byte(edit.value);
            break;
        case LightField::ZoneMode:
            light.ZZCCLedMode = Byte(edit.value);
            break;
        case LightField::CustomGroup:
            light.CustomGroup = Byte(edit.value);
            break;
        case LightField::Brightness:
            light.Light = Byte(edit.value);
            break;
        case LightField::Speed:
            light.Speed = Byte(edit.value);
            break;
        case LightField::Direction:
            light.Fx = edit.value != 0 ? 1 : 0;
            break;
        case LightField::MultiColour:
            light.MultiColor = edit.value != 0 ? 1 : 0;
            break;
        case LightField::Colour: {
            // The int's bits are kept, so 0xFF336699 gives Red 0x33, Green 0x66 and Blue 0x99, and
            // the alpha byte is dropped by the shifts and casts.
            const auto argb = static_cast<uint32_t>(edit.value);
            light.Red = static_cast<uint8_t>(argb >> 16);
            light.Green = static_cast<uint8_t>(argb >> 8);
            light.Blue = static_cast<uint8_t>(argb);
            light.MultiColor = 0;
            break;
        }
        case LightField::Red:
            light.Red = Byte(edit.value);
            light.MultiColor = 0;
            break;
        case LightField::Green:
            light.Green = Byte(edit.value);
            light.MultiColor = 0;
            break;
        case LightField::Blue:
            light.Blue = Byte(edit.value);
            light.MultiColor = 0;
            break;
    }
    return light;
}

// The edit starts from the device's current settings, so every field the edit does not name keeps
// its value.
void ApplyLightLive(CVornelUSBDevice* device, const LightEdit& edit) {
    if (device == nullptr)
        return;
    if (auto* keyboard = dynamic_cast<CVornelKeyboardDevice*>(device)) {
        keyboard->Profile().SetLightInfo(ApplyLightEdit(keyboard->LiveLight(), edit));
        // Loads the stored settings into the live state and the preview, so
        // the picture's next frame already shows them.
        keyboard->ApplyLighting();
        return;
    }
    // The other device kinds keep their settings in the live state until
    // their own lighting protocol exists.
    device->SetLight(ApplyLightEdit(device->CurrentLight(), edit));
    device->ApplyLighting();
}

int SendLight(CVornelUSBDevice* device) {
    // A null device counts as nothing sent (0).
    return device != nullptr ? device->SendLightRecord(0, 0, 0, 0, 0) : 0;
}

void SaveLight(CVornelUSBDevice* device) {
    if (device != nullptr)
        device->SaveProfile();
}

int ChangeLight(CVornelUSBDevice* device, const LightEdit& edit) {
    if (device == nullptr)
        return 0;
    ApplyLightLive(device, edit);
    // The profile is stored and saved whatever the transfer gave, as the
    // device shows it.
    const int sent = SendLight(device);
    SaveLight(device);
    // Only a custom-group edit reapplies the group, and it does so after the profile is saved.
    if (edit.field == LightField::CustomGroup)
        device->ApplyCustomGroup();
    device->RefreshPage();
    return sent;
}

void ApplyAudioLightLive(CVornelUSBDevice* device, const profile::AudioLightInfo& audio) {
    if (device == nullptr)
        return;
    // Unlike ChangeAudioLight, this neither saves the profile nor refreshes the page.
    device->SetAudioLight(audio);
    device->ApplyLighting();
}

void ChangeAudioLight(CVornelUSBDevice* device, const profile::AudioLightInfo& audio) {
    if (device == nullptr)
        return;
    // The keyboard also writes them into its profile data.
    device->SetAudioLight(audio);
    device->SaveProfile();
    device->ApplyLighting();
    device->RefreshPage();
}

}  // namespace device
