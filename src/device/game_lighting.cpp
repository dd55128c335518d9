#include "device/game_lighting.h"

#include "device/usb_device.h"
#include "platform/debug_output.h"
#include "profile/profile_data.h"

namespace device {
namespace {

// The device and its preview show `light` while the profile data keep
// `kept`: the settings record and the preview are built from the profile
// data, which hold the game's mode only for as long as this takes.
int ShowWithoutKeeping(CVornelUSBDevice& device, profile::CBasicProfiledata& profile,
                       const profile::LightInfo& light, const profile::LightInfo& kept) {
    profile.SetLightInfo(light);
    device.ApplyLighting();
    const int sent = device.SendLightRecord(0, 0, 0, 0, 0);
    profile.SetLightInfo(kept);
    return sent;
}

}  // namespace

void GameLighting::OnEvent(CVornelUSBDevice* device, profile::CBasicProfiledata* profile,
                           int modeCount, uintptr_t w, intptr_t v) {
    if (device == nullptr || profile == nullptr || w > 2)
        return;
    const auto mode = static_cast<uint8_t>(v & 0xFF);
    if (modeCount > 0 && mode >= modeCount) {
        platform::DebugOutputF("game event: mode %d is not one of the device's %d", mode,
                               modeCount);
        return;
    }
    if (device_ != nullptr && device_ != device) {
        // Another device became current: the first one gets its mode back now.
        Restore();
        device_ = nullptr;
    }
    profile::LightInfo kept = profile->GetLightInfo();
    if (device_ == nullptr) {
        device_ = device;
        profile_ = profile;
        userMode_ = kept.SelectItem;
    } else if (kept.SelectItem == gameMode_) {
        // The game's mode came into the profile data (read back from the
        // device, or a change made on top of the live state): not the user's.
        kept.SelectItem = userMode_;
    }
    gameMode_ = mode;
    profile::LightInfo shown = kept;
    shown.SelectItem = mode;
    ShowWithoutKeeping(*device, *profile, shown, kept);
}

bool GameLighting::Restore() {
    if (device_ == nullptr)
        return false;
    profile::LightInfo light = profile_->GetLightInfo();
    // A mode the user picked while the game's showed stands; the game's own
    // mode, wherever it came from, does not.
    if (light.SelectItem == gameMode_ && light.SelectItem != userMode_) {
        light.SelectItem = userMode_;
        profile_->SetLightInfo(light);
        device_->SaveProfile();
    }
    device_->ApplyLighting();
    const int sent = device_->SendLightRecord(0, 0, 0, 0, 0);
    if (sent != hid::kResultOk && !device_->IsCommandChannelOpen()) {
        // The device is away and still shows the game's mode: try again
        // once it may be back.
        platform::DebugOutputF("game event: mode %d waits for the device", userMode_);
        return true;
    }
    device_ = nullptr;
    profile_ = nullptr;
    return false;
}

}  // namespace device
