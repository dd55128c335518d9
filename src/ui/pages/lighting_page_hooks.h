// The lighting page's routes: every user change on the lighting page of the
// current device becomes one field edit that the device carries out
// (device/light_change.h); the music colour inputs on the same page become
// a new set of music colours. The page shows the outcome, since the device
// refreshes it after each change.
//
// Drags (palette, sliders) and per-key painting change a setting many times
// a second: each change is stored and shown at once, while the device gets
// it at most every kSendIntervalMs and the profile file at most every
// kSaveIntervalMs, and both get the last one at the release.
#pragma once

#include <QTimer>
#include <functional>

#include "pages/change_pacer.h"
#include "pages/page_hooks.h"

class QWidget;

namespace device {
class CVornelUSBDevice;
class KeyboardLighting;
}  // namespace device

namespace ui {

class CLightControlUI;

class LightingPageHooks : public pages::PageHooks {
  public:
    // The current device and its page, asked afresh for every event (null
    // when there is none).
    using CurrentFn = std::function<device::CVornelUSBDevice*()>;
    using PageFn = std::function<QWidget*(device::CVornelUSBDevice*)>;
    // The lighting of a keyboard (null for other devices): where per-key
    // painting goes.
    using LightingFn = std::function<device::KeyboardLighting*(device::CVornelUSBDevice*)>;
    LightingPageHooks(CurrentFn current, PageFn pageOf, LightingFn lightingOf = {},
                      pages::MsClock clock = pages::SteadyMs);

    bool Handle(const pages::RouteEvent& event) override;
    // Sends and saves at once what a drag left waiting: before another
    // page acts and before the program ends.
    void Flush();
    bool Waiting() const { return pacer_.Waiting(); }

    static constexpr uint32_t kSendIntervalMs = 100;
    static constexpr uint32_t kSaveIntervalMs = 500;

  private:
    bool HandleMusic(const pages::RouteEvent& event, device::CVornelUSBDevice* device,
                     CLightControlUI* page);
    bool HandlePaint(const pages::RouteEvent& event, device::CVornelUSBDevice* device);
    // A change in the middle of a drag: stored and shown now, paced out.
    void ChangeLive(device::CVornelUSBDevice* device, CLightControlUI* page, int field, int value);
    void Arm();

    CurrentFn current_;
    PageFn pageOf_;
    LightingFn lightingOf_;
    pages::ChangePacer pacer_;
    QTimer timer_;
};

}  // namespace ui
