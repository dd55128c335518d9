// What a game event from another program does to a device's lighting: the
// device shows the game's mode for a while, then the user's mode again. The
// game's mode is shown, never kept: the profile data and its file go on
// holding the user's choice, so a later save, a crash or an exit during the
// game cannot lose it.
#pragma once

#include <cstdint>

#include "profile/profile_types.h"

namespace profile {
class CBasicProfiledata;
}

namespace device {

class CVornelUSBDevice;

class GameLighting {
  public:
    // How long the game's mode stays after the last event.
    static constexpr unsigned kRestoreDelayMs = 5000;

    // A game event (wParam w, lParam v) for the current device (null: none)
    // and its profile data. w 0, 1 and 2 show the mode in the low byte of v
    // when it is one of the device's `modeCount` modes (0: the count is not
    // known, every mode is taken). The user's mode is the one remembered
    // while the first game mode shows; later events before the restore keep
    // it. The caller (re)starts the restore timer after every event.
    void OnEvent(CVornelUSBDevice* device, profile::CBasicProfiledata* profile, int modeCount,
                 uintptr_t w, intptr_t v);

    // The restore timer: the device of the game event shows the user's mode
    // again. True when it could not be reached and the restore must be tried
    // again later.
    bool Restore();

    bool RestorePending() const { return device_ != nullptr; }
    // The user's mode while a restore is pending.
    uint8_t UserMode() const { return userMode_; }

  private:
    CVornelUSBDevice* device_ = nullptr;
    profile::CBasicProfiledata* profile_ = nullptr;
    uint8_t userMode_ = 0;
    uint8_t gameMode_ = 0;
};

}  // namespace device
