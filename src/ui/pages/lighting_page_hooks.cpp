/*
 * Turns lighting-page events for the current device into device changes. Drag-like changes go
 * through `ChangeLive` or a direct live apply: the palette colour, the moving sliders and the
 * music palette. Each is applied at once and handed to `pacer_` with send and save actions keyed
 * by device and `PacedKind`. Key-painting events are routed to the keyboard's lighting object.
 * Discrete changes first call `Flush`, then go through `device::ChangeLight` or
 * `device::ChangeAudioLight`. The single-shot `timer_` is re-armed after every paced change and
 * every timeout from `pacer_.NextDueInMs()`.
 */
#include "ui/pages/lighting_page_hooks.h"

#include <QString>

#include "device/keyboard_device.h"
#include "device/keyboard_light.h"
#include "device/light_change.h"
#include "device/usb_device.h"
#include "pages/colour_hsv.h"
#include "platform/debug_output.h"
#include "ui/pages/light_control_ui.h"

namespace ui {
namespace {

using device::LightField;
using pages::Route;

// The `SelectItem` value for which key painting is accepted.
constexpr uint8_t kCustomKeysMode = 19;

// Control names are compared case-insensitively.
bool Is(const std::string& name, const char* exact) {
    return QString::fromStdString(name).compare(QLatin1String(exact), Qt::CaseInsensitive) == 0;
}

// Only the last character counts: "deng_edit_G" gives 1. Any other ending gives -1, which `Edit`
// turns into null, so `ClampColourEdit` returns -1 and `Handle` returns false.
int ChannelOf(const std::string& name) {
    if (name.empty())
        return -1;
    switch (name.back()) {
        case 'R':
        case 'r':
            return 0;
        case 'G':
        case 'g':
            return 1;
        case 'B':
        case 'b':
            return 2;
        default:
            return -1;
    }
}

// Any channel other than 0 or 1 reads Blue. The only caller passes 0..2, after the -1 case has
// already returned.
int ComponentOf(const profile::LightInfo& light, int channel) {
    return channel == 0 ? light.Red : channel == 1 ? light.Green : light.Blue;
}

}  // namespace

// The kinds of paced change: one device's settings record, its custom
// colour table, or its music colours (kept in the profile only).
enum PacedKind { kPacedSettings, kPacedCustomColours, kPacedMusicColours };

// On each timeout the due work runs and the timer is re-armed for whatever is still pending. Using
// `&timer_` as the context ties the connection's lifetime to the timer.
LightingPageHooks::LightingPageHooks(CurrentFn current, PageFn pageOf, LightingFn lightingOf,
                                     pages::MsClock clock)
    : current_(std::move(current)),
      pageOf_(std::move(pageOf)),
      lightingOf_(std::move(lightingOf)),
      pacer_(kSendIntervalMs, kSaveIntervalMs, std::move(clock)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        pacer_.RunDue();
        Arm();
    });
}

// A negative delay means nothing is pending, so the timer stops; otherwise it fires once after
// that many milliseconds.
void LightingPageHooks::Arm() {
    const int64_t due = pacer_.NextDueInMs();
    if (due < 0)
        timer_.stop();
    else
        timer_.start(static_cast<int>(due));
}

// Stops the timer after the pacer's flush, so no stale timeout follows.
void LightingPageHooks::Flush() {
    pacer_.Flush();
    timer_.stop();
}

// The edit is applied live at once; sending and saving are left to the pacer. For a colour edit,
// `value` carries the colour bits cast to `int`, and the page turns off multi-colour and shows the
// picked colour.
void LightingPageHooks::ChangeLive(device::CVornelUSBDevice* device, CLightControlUI* page,
                                   int field, int value) {
    const device::LightEdit edit{static_cast<LightField>(field), value};
    device::ApplyLightLive(device, edit);
    if (edit.field == LightField::Colour) {
        // The page follows without the device's full refresh, which reads
        // the name lists and saves.
        page->SetMultiColor(false);
        page->ShowPickedColour(static_cast<uint32_t>(value));
    }
    pacer_.Changed(
        {device, kPacedSettings,
         [device] { platform::DebugOutputF("light change sent: %d", device::SendLight(device)); },
         [device] {
             device::SaveLight(device);
             platform::DebugOutput("light change saved");
         }});
    Arm();
}

// `LightPaintEnd` always flushes and is consumed. A paint key is ignored (false) unless the device
// is a keyboard with lighting, on function page 1, in the per-key mode. A `PaintCustomKey` that
// returns false is consumed but nothing is paced.
bool LightingPageHooks::HandlePaint(const pages::RouteEvent& event,
                                    device::CVornelUSBDevice* device) {
    if (event.route == Route::LightPaintEnd) {
        Flush();
        return true;
    }
    auto* keyboard = dynamic_cast<device::CVornelKeyboardDevice*>(device);
    device::KeyboardLighting* lighting =
        keyboard != nullptr && lightingOf_ ? lightingOf_(keyboard) : nullptr;
    // Only the lighting page's picture in the per-key mode paints.
    if (lighting == nullptr || keyboard->GetFunctionPage() != 1 ||
        keyboard->LiveLight().SelectItem != kCustomKeysMode)
        return false;
    if (!lighting->PaintCustomKey(event.index, keyboard->LiveLight()))
        return true;
    pacer_.Changed({keyboard, kPacedCustomColours,
                    [lighting] {
                        platform::DebugOutputF("custom colours sent: %d",
                                               lighting->SendPaintedGroup());
                    },
                    [keyboard] {
                        keyboard->SaveProfile();
                        platform::DebugOutput("light change saved");
                    }});
    Arm();
    return true;
}

// Paint routes are handled before the page lookup because they do not use the page. Without a
// current device or a lighting page, the event is left unhandled.
bool LightingPageHooks::Handle(const pages::RouteEvent& event) {
    device::CVornelUSBDevice* device = current_ ? current_() : nullptr;
    if (device == nullptr)
        return false;
    if (event.route == Route::LightPaintKey || event.route == Route::LightPaintEnd)
        return HandlePaint(event, device);
    CLightControlUI* page = LightPageOf(pageOf_ ? pageOf_(device) : nullptr);
    if (page == nullptr)
        return false;
    switch (event.route) {
        case Route::LightPaletteColour:
            ChangeLive(device, page, static_cast<int>(LightField::Colour),
                       static_cast<int>(page->GetPaletteColor()));
            return true;
        // The control's name selects brightness; any other slider is treated as speed, with the
        // value taken from `wParam`.
        case Route::LightSliderMoving:
            ChangeLive(
                device, page,
                static_cast<int>(Is(event.control, "deng_light_slider") ? LightField::Brightness
                                                                        : LightField::Speed),
                static_cast<int>(event.wParam));
            return true;
        case Route::LightBrightness:
        case Route::LightSpeed:
            // The release, or a step from the keyboard: the last value goes now.
            ChangeLive(
                device, page,
                static_cast<int>(event.route == Route::LightBrightness ? LightField::Brightness
                                                                       : LightField::Speed),
                event.route == Route::LightBrightness ? page->GetBrightness() : page->GetSpeed());
            Flush();
            return true;
        case Route::LightPaletteRelease:
            Flush();
            return true;
        // The palette colour is pushed onto the music controls first, so `ReadAudioColors(true,
        // …)` picks it up from the colour button. There is no send action (`{}`), only a paced
        // save.
        case Route::MusicPaletteColour: {
            profile::AudioLightInfo audio;
            page->SetAudioColor(page->GetAudioPaletteColor());
            if (!page->ReadAudioColors(true, audio))
                return true;
            device::ApplyAudioLightLive(device, audio);
            pacer_.Changed({device, kPacedMusicColours, {}, [device] {
                                device::SaveLight(device);
                                platform::DebugOutput("light change saved");
                            }});
            Arm();
            return true;
        }
        default:
            break;
    }
    // Any other change acts on what a drag left behind.
    Flush();
    // Music routes are tried after the flush; a false return lets the lighting routes below run.
    if (HandleMusic(event, device, page))
        return true;

    device::LightEdit edit;
    switch (event.route) {
        case Route::LightMode:
            // Only the main mode combo also updates the page, reapplying that mode's control
            // rules. An unknown combo leaves the event unhandled.
            if (Is(event.control, "light_combo_modeSelect")) {
                edit = {LightField::Mode, static_cast<int>(event.wParam)};
                page->SelectMode(edit.value);
            } else if (Is(event.control, "light_combo_ZZCCmodeSelect")) {
                edit = {LightField::ZoneMode, static_cast<int>(event.wParam)};
            } else if (Is(event.control, "light_combo_custommodeSelect")) {
                edit = {LightField::CustomGroup, static_cast<int>(event.wParam)};
            } else {
                return false;
            }
            break;
        case Route::LightDirection:
            // FXL maps to 1 and anything else to 0, matching `SetDirection`.
            edit = {LightField::Direction, Is(event.control, "deng_FXL_check") ? 1 : 0};
            break;
        case Route::LightSevenColour:
            edit = {LightField::MultiColour, page->GetMultiColor() ? 1 : 0};
            break;
        // A missing swatch gives colour 0. Multi-colour is cleared on the page before the edit is
        // built.
        case Route::LightColourOption: {
            const uint32_t colour = page->GetSwatchColor(event.index);
            page->SetMultiColor(false);
            edit = {LightField::Colour, static_cast<int>(colour)};
            break;
        }
        case Route::LightColourEdit: {
            const int channel = ChannelOf(event.control);
            const int value = page->ClampColourEdit(channel);
            if (value < 0)
                return false;
            // Leaving an edit that still holds the device's number changes
            // nothing: the colourful variant stays and nothing is sent or saved.
            if (value == ComponentOf(device->CurrentLight(), channel))
                return true;
            // Maps channel 0..2 to the matching field; `value < 0` has already returned, so
            // `channel` is in range here.
            const LightField fields[3] = {LightField::Red, LightField::Green, LightField::Blue};
            edit = {fields[channel], value};
            break;
        }
        // Zeroes the background colour of the device's current music colours without reading the
        // page.
        case Route::MusicBackgroundOff: {
            profile::AudioLightInfo audio = device->AudioLight();
            audio.BkColorR = audio.BkColorG = audio.BkColorB = 0;
            device::ChangeAudioLight(device, audio);
            return true;
        }
        default:
            return false;
    }
    device::ChangeLight(device, edit);
    return true;
}

// Returns true for every music route, even when reading fails, so `Handle` stops there. Returns
// false for any other route so `Handle` can continue.
bool LightingPageHooks::HandleMusic(const pages::RouteEvent& event,
                                    device::CVornelUSBDevice* device, CLightControlUI* page) {
    profile::AudioLightInfo audio;
    switch (event.route) {
        // The swatch colour is shown first, so reading the button colour picks it up.
        case Route::MusicColourOption:
            page->SetAudioColor(page->GetAudioSwatchColor(event.index));
            if (!page->ReadAudioColors(true, audio))
                return true;
            break;
        case Route::MusicColourEdit: {
            // All three are read, so each is clamped and shown as used.
            int rgb[3] = {0, 0, 0};
            for (int channel = 0; channel < 3; ++channel) {
                rgb[channel] = page->ClampAudioEdit(channel);
                // A missing edit abandons the change, but the event still counts as handled.
                if (rgb[channel] < 0)
                    return true;
            }
            // Each value has been clamped to 0..255, so the byte casts lose nothing.
            const uint32_t colour =
                pages::Opaque(static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                              static_cast<uint8_t>(rgb[2]));
            page->SetAudioColor(colour);
            if (!page->ReadAudioColors(true, audio))
                return true;
            // As for the lighting colour: an unchanged edit changes nothing.
            if (audio == device->AudioLight())
                return true;
            break;
        }
        // Read without the button colour, so the colour fields keep the values from `audio_`.
        case Route::MusicColourCheck:
        case Route::MusicMode:
            if (!page->ReadAudioColors(false, audio))
                return true;
            break;
        default:
            return false;
    }
    device::ChangeAudioLight(device, audio);
    return true;
}

}  // namespace ui
