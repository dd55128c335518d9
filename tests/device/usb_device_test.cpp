/*
 * Drives the device base classes through a fake page view and checks the results on that view. The
 * tests cover which page buttons bind to keys and LEDs, how LED colours are kept and painted, and
 * how function pages move the view's switches for each device kind. They also cover the reactive
 * intensity buffers, the data file paths under the user folder, and the receiver event service's
 * registry and thread. Attach gives a device its layout name, view, key count and LED count, and
 * only then calls InitPage, which binds the buttons against those counts.
 */
#include "device/usb_device.h"

#include <gtest/gtest.h>

#include "device/device_classes.h"
#include "device/fake_views.h"
#include "device/receiver_event_service.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "support/temp_dir.h"

using namespace device;
using device_test::FakeEntryView;
using device_test::FakePageView;

namespace {

// Configures a device the way the main window does.
void Attach(CVornelUSBDevice& d, FakePageView& view, int keys, int leds,
            const char* layout = "page.ui") {
    d.SetPageLayoutName(layout);
    d.SetPageView(&view);
    d.SetKeyButtonCount(keys);
    d.SetLedCount(leds);
    d.InitPage();
}

}  // namespace

// With an empty layout name nothing is bound: both counts read 0 although 11 and 15 were set, and
// neither PreviewStatic nor PushLedFrame paints anything.
TEST(DeviceBase, EmptyLayoutNameBindsNothing) {
    CVornelMouseDevice mouse;
    FakePageView view;
    view.buttons = {"key_0", "light_0"};
    Attach(mouse, view, 11, 15, "");
    EXPECT_EQ(mouse.GetKeyButtonCount(), 0);
    EXPECT_EQ(mouse.GetLedCount(), 0);
    mouse.PreviewStatic();
    mouse.PushLedFrame();
    EXPECT_TRUE(view.colours.empty());
    EXPECT_EQ(mouse.GetLedColour(0), LedColour{});
}

// Buttons are indexed by their place in this list: light_7 is 0, LIGHT_2 is 2, key_0 is 3 and
// light_4 is 6. key_, light_x and plain carry no number and bind nothing, and LED 0 has no button,
// hence -1.
TEST(DeviceBase, ButtonsBindByNameWithinTheirCounts) {
    CVornelMousePadDevice pad;
    FakePageView view;
    view.buttons = {"light_7", "key_", "LIGHT_2", "key_0", "light_x", "plain", "light_4"};
    Attach(pad, view, 1, 5);
    EXPECT_EQ(pad.LedButton(2), 2) << "names compare without case";
    EXPECT_EQ(pad.LedButton(4), 6);
    EXPECT_EQ(pad.LedButton(0), -1);
    EXPECT_EQ(pad.KeyButton(0), 3);
    EXPECT_EQ(view.colours.count(0), 0u) << "light_7 is beyond 5 LEDs";
    EXPECT_EQ(view.colours[2], std::make_pair(0xFFu, uint8_t{255})) << "LED buttons start red";
    EXPECT_EQ(view.indicator, std::make_pair(0xFFFFFFu, uint8_t{255}));

    pad.SetLedColour(4, {0x11, 0x22, 0x33, 0x44});
    // Hides button 2, the one bound to LED 2, so the next frame skips it.
    view.hidden = {false, false, true};
    pad.SetLedColour(2, {1, 1, 1, 1});
    view.colours.clear();
    pad.PushLedFrame();
    // LED 4 was set to {0x11, 0x22, 0x33, 0x44}. The first field lands in the low byte, the third
    // in the next and the second on top, giving 0x223311, while the fourth, 0x44, is passed beside
    // the word.
    EXPECT_EQ(view.colours[6], std::make_pair(0x223311u, uint8_t{0x44}))
        << "word is R | B << 8 | G << 16";
    EXPECT_EQ(view.colours.count(2), 0u) << "hidden buttons are not painted";

    pad.SetLightControl(0);
    view.colours.clear();
    pad.PushLedFrame();
    EXPECT_TRUE(view.colours.empty()) << "no painting while the program leaves the lighting alone";
}

// Indices outside 0 to count - 1 are ignored when set and read back as the default colour.
// SetLedCount clears every colour, even when the count does not change.
TEST(DeviceBase, LedColourBoundsAndCountReset) {
    CVornelMouseDevice mouse;
    FakePageView view;
    Attach(mouse, view, 0, 5);
    mouse.SetLedColour(4, {1, 2, 3, 4});
    mouse.SetLedColour(5, {9, 9, 9, 9});
    mouse.SetLedColour(-1, {9, 9, 9, 9});
    EXPECT_EQ(mouse.GetLedColour(4), (LedColour{1, 2, 3, 4}));
    EXPECT_EQ(mouse.GetLedColour(-1), LedColour{});
    EXPECT_EQ(mouse.GetLedColour(5), LedColour{});
    mouse.SetLedCount(5);
    EXPECT_EQ(mouse.GetLedColour(4), LedColour{}) << "setting the same count still clears";
}

// On a keyboard, page 2 and then page 4 leave tabA at 3 and tabB at 1; on a pad, page 4 sets tabA
// to 0 and tabB to 2. A view without switches keeps tabA at -1, but the page number is still
// stored.
TEST(DeviceBase, FunctionPagesFollowTheDeviceKind) {
    FakePageView view;
    CVornelKeyboardDevice keyboard;
    keyboard.SetPageView(&view);
    keyboard.SelectFunctionPage(2);
    keyboard.SelectFunctionPage(4);
    EXPECT_EQ(view.tabA, 3);
    EXPECT_EQ(view.tabB, 1) << "page 4 leaves the second switch on a keyboard";
    EXPECT_EQ(keyboard.GetFunctionPage(), 4);

    FakePageView padView;
    CVornelMousePadDevice pad;
    pad.SetPageView(&padView);
    pad.SelectFunctionPage(4);
    EXPECT_EQ(padView.tabA, 0);
    EXPECT_EQ(padView.tabB, 2);

    FakePageView missing;
    missing.hasSwitches = false;
    pad.SetPageView(&missing);
    pad.SelectFunctionPage(9);
    EXPECT_EQ(pad.GetFunctionPage(), 9);
    EXPECT_EQ(missing.tabA, -1);
}

// One decay step takes LED 3 from 200 to 160, while index 170 is outside the buffer and changes
// nothing. ClearEffectBuffers zeroes the intensities.
TEST(DeviceBase, ReactiveBuffers) {
    CVornelMouseDevice mouse;
    mouse.SetLedIntensity(3, 200);
    mouse.DecayLed(3, 0);
    EXPECT_EQ(mouse.LedIntensity(3), 160);
    mouse.DecayLed(170, 0);  // out of range: ignored
    mouse.SetLedIntensity(0, 0);
    mouse.ClearEffectBuffers();
    EXPECT_EQ(mouse.LedIntensity(3), 0);
    mouse.FlashRingLeds();
    EXPECT_EQ(mouse.LedIntensity(0), 0) << "an empty ring flashes nothing";
}

// Each file path is the user data folder, then the device folder, then the name, with .Json for
// the profile and .config for the light configuration. A profile name containing ../ gives an
// empty path. Only the keyboard passes its device index on to the profile.
TEST(DeviceBase, DataFoldersAreUnderTheUserFolder) {
    testing_support::ScopedUserFolders folders;
    CVornelKeyboardDevice keyboard;
    keyboard.SetDeviceFolder("keyboard");
    keyboard.SetProfileName("2026_12_09_05_01_28_123");
    keyboard.SetLightConfigName("tavik_light");
    EXPECT_EQ(keyboard.ProfileFile(),
              platform::UserDataFolder() + "keyboard/2026_12_09_05_01_28_123.Json");
    EXPECT_EQ(keyboard.LightConfigFile(),
              platform::UserDataFolder() + "keyboard/tavik_light.config");
    keyboard.SetProfileName("../escape");
    EXPECT_EQ(keyboard.ProfileFile(), "") << "a profile name is never a path";
    keyboard.SetDeviceIndex(3);
    EXPECT_EQ(keyboard.Profile().GetDeviceIndex(), 3);
    CVornelMouseDevice mouse;
    mouse.SetDeviceIndex(3);
    EXPECT_EQ(mouse.Profile().GetDeviceIndex(), 0) << "other devices use the file's first record";
}

// A slot keeps its first device: registering that same device again succeeds, and another device
// is refused until the first is destroyed. Forget at the end removes a from the registry before a
// goes out of scope.
TEST(ReceiverEventService, RegisterKeepsTheFirstDeviceAndForgetsDestroyedOnes) {
    auto& service = ReceiverEventService::Instance();
    CVornelKeyboardDevice a;
    {
        CVornelKeyboardDevice b;
        EXPECT_TRUE(service.Register(ReceiverEventService::kKeyboard, &b));
        EXPECT_TRUE(service.Register(ReceiverEventService::kKeyboard, &b));
        EXPECT_FALSE(service.Register(ReceiverEventService::kKeyboard, &a));
        EXPECT_EQ(service.Registered(ReceiverEventService::kKeyboard), &b);
    }
    EXPECT_EQ(service.Registered(ReceiverEventService::kKeyboard), nullptr)
        << "a destroyed device leaves the registry";
    EXPECT_TRUE(service.Register(ReceiverEventService::kKeyboard, &a));
    service.Forget(&a);
}

// StartService sets Running and StopService clears it. DebugCapture collects the debug output so
// the test can find the two lines logged on the way out.
TEST(ReceiverEventService, StartsAndStopsWithinItsBound) {
    platform::DebugCapture capture;
    auto& service = ReceiverEventService::Instance();
    service.StartService();
    EXPECT_TRUE(service.Running());
    service.StopService();
    EXPECT_FALSE(service.Running());
    EXPECT_TRUE(capture.Contains("MS 设备同步线程设定退出"));
    EXPECT_TRUE(capture.Contains("线程退出：：对象处于激发状态\n"));
}
