// The main window's device lifecycle against the simulated devices: the real
// discovery pass, report channels and receiver, with the window and the
// device-bar entries replaced by doubles.
#include "device/device_lifecycle.h"

#include <gtest/gtest.h>

#include <memory>

#include "device/device_classes.h"
#include "hid/discovery.h"
#include "hid/share_hid_pack_mgr.h"
#include "sim/simulated_devices.h"
#include "support/temp_dir.h"

using namespace device;

namespace {

// Stands in for one device-bar entry: the window double sets its shown and selected flags, and the
// lifecycle's requests to connect or watch the link are only counted, so tests can check that they
// were made.
class FakeEntry : public LifecycleEntry {
  public:
    bool shown = false;
    bool selected = false;
    // Tests check this only as at least one, so a second connect request for the same arrival does
    // not fail them.
    int connects = 0;
    int linkWatches = 0;
    bool IsShown() const override { return shown; }
    bool IsSelected() const override { return selected; }
    void StartConnect() override { ++connects; }
    // The interval argument is ignored; only the number of calls is kept.
    void StartLinkWatch(int) override { ++linkWatches; }
};

// Serves both as the window the lifecycle drives and as the message sink the discovery pass sends
// to, so a discovery run reaches the lifecycle at once, on the test thread, with no message loop.
class FakeWindow : public LifecycleWindow, public hid::WindowMessageSink {
  public:
    std::array<FakeEntry, 4> entries;
    // World points this at its lifecycle before any discovery runs, and Send calls through it.
    DeviceLifecycle* lifecycle = nullptr;
    int wakeUps = 0;
    int pollRequests = 0;
    int selectedLost = 0;
    // Starts true because no entry is shown yet; RefreshNoDeviceIndicator recomputes it from the
    // four entries.
    bool noDeviceShown = true;

    // LifecycleWindow
    void SetEntryState(int row, bool visible, bool select) override {
        // The row is used as an index into the four entries, so callers pass 0 to 3.
        FakeEntry& e = entries[static_cast<size_t>(row)];
        e.shown = visible;
        // Selecting clears every other entry first, so at most one entry is selected; a call with
        // select false leaves the others alone but clears this entry's own flag.
        if (select) {
            for (auto& other : entries) {
                other.selected = false;
            }
        }
        e.selected = select;
        // Recomputes the indicator after every change, so it always matches the entries.
        RefreshNoDeviceIndicator();
    }
    void RefreshNoDeviceIndicator() override {
        // True only while no entry is shown: if only entry 1 is shown, the loop turns it false and
        // it stays false.
        noDeviceShown = true;
        for (auto& e : entries) {
            noDeviceShown = noDeviceShown && !e.shown;
        }
    }
    void WakeUp() override { ++wakeUps; }
    void OnSelectedDeviceLost() override { ++selectedLost; }
    void StartReceiverPoll(int) override { ++pollRequests; }
    // Any nonzero linkUp shows the entry, and zero hides it; selection is left as it is. Tests
    // call this to play the connect timer's report that the link is up.
    void SendEntryNotice(int row, int linkUp) override { SetEntryState(row, linkUp != 0, false); }

    // WindowMessageSink: the discovery pass runs on the test thread here.
    intptr_t Send(uint32_t msg, uintptr_t w, intptr_t, const platform::StopEvent*) override {
        // Only arrival and removal are passed on, with wParam given to the lifecycle as an int;
        // every message returns 0.
        if (msg == hid::WM_DEVICE_ARRIVED) {
            lifecycle->OnDeviceArrived(static_cast<int>(w));
        } else if (msg == hid::WM_DEVICE_REMOVED) {
            lifecycle->OnDeviceRemoved(static_cast<int>(w));
        }
        return 0;
    }
    // Posted messages are dropped, so only what the pass sends reaches the lifecycle.
    void Post(uint32_t, uintptr_t, intptr_t) override {}
};

// Builds the whole stack for one test: the simulated bus as HID backend with no unit plugged, the
// four device objects bound to bar rows 0 to 3, and a discovery pass that reports to the window
// double.
struct World {
    testing_support::ScopedUserFolders folders;
    std::shared_ptr<sim::SimBackend> backend = std::make_shared<sim::SimBackend>();
    std::unique_ptr<sim::SimulatedDevices> devices;
    hid::DeviceSlotList slots{device::SlotTable()};
    FakeWindow window;
    // Members are initialised in declaration order, so slots and window already exist when the
    // lifecycle takes its references to them.
    DeviceLifecycle lifecycle{slots, window};
    CVornelKeyboardDevice keyboard;
    CVornelMouseDevice mouse;
    CVornelMousePadDevice pad;
    CVornelRI6533Device headset;
    std::unique_ptr<hid::DiscoveryPass> pass;

    World() {
        // Installed before the simulated devices are created and before any discovery runs, so
        // both use the simulated bus.
        hid::SetBackend(backend);
        backend->SetReportLatencyMicros(0);
        sim::SimulatedDevicesOptions none;
        // All four units start unplugged, so each test plugs exactly what it needs.
        none.keyboard = none.receiver = none.mousePad = none.headset = false;
        none.persist = false;
        devices = std::make_unique<sim::SimulatedDevices>(backend, none);
        window.lifecycle = &lifecycle;
        // The order keyboard, mouse, pad, headset gives the rows that the tests reach through
        // Entry(0) to Entry(3).
        CVornelUSBDevice* objects[] = {&keyboard, &mouse, &pad, &headset};
        for (int row = 0; row < 4; ++row) {
            lifecycle.BindModel(row, objects[row], &window.entries[static_cast<size_t>(row)]);
        }
        hid::DiscoveryParams params;
        params.slots = &slots;
        params.window = &window;
        pass = std::make_unique<hid::DiscoveryPass>(params);
    }
    ~World() {
        // The simulated units go while their backend is still installed; then the global backend
        // is cleared, so the next test starts without it.
        devices.reset();
        hid::SetBackend(nullptr);
    }
    // A failed ASSERT returns only from this helper: the failure is recorded as fatal, but the
    // calling test goes on.
    void Discover() { ASSERT_TRUE(pass->Run(nullptr)); }
    FakeEntry& Entry(int row) { return window.entries[static_cast<size_t>(row)]; }
};

}  // namespace

TEST(DeviceLifecycle, WiredKeyboardComesAndGoes) {
    World w;
    w.Discover();
    // A pass over an empty bus shows no entry and opens no channel.
    EXPECT_TRUE(w.window.noDeviceShown);
    EXPECT_FALSE(w.keyboard.IsCommandChannelOpen());

    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Keyboard));
    w.Discover();
    EXPECT_TRUE(w.lifecycle.KeyboardPresent());
    EXPECT_TRUE(w.keyboard.IsCommandChannelOpen());
    EXPECT_FALSE(w.keyboard.CommandChannel().ReceiverMode());
    EXPECT_TRUE(w.Entry(0).shown);
    EXPECT_TRUE(w.Entry(0).selected) << "the only connected device is selected";
    EXPECT_GE(w.Entry(0).connects, 1);
    EXPECT_EQ(w.lifecycle.CurrentDevice(), &w.keyboard);
    EXPECT_FALSE(w.window.noDeviceShown);
    // The arrival also wakes the window at least once.
    EXPECT_GE(w.window.wakeUps, 1);

    ASSERT_TRUE(w.devices->Unplug(sim::SimUnit::Keyboard));
    w.Discover();
    EXPECT_FALSE(w.lifecycle.KeyboardPresent());
    EXPECT_FALSE(w.keyboard.IsCommandChannelOpen());
    EXPECT_FALSE(w.Entry(0).shown);
    // Losing the selected device is reported exactly once, and there is then no current device.
    EXPECT_EQ(w.window.selectedLost, 1);
    EXPECT_TRUE(w.window.noDeviceShown);
    EXPECT_EQ(w.lifecycle.CurrentDevice(), nullptr);

    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Keyboard));
    w.Discover();
    EXPECT_TRUE(w.keyboard.IsCommandChannelOpen()) << "a replug binds again";
    EXPECT_TRUE(w.Entry(0).selected);
}

// The receiver's arrival only asks for a poll, which the window double counts. The mouse binds
// only when the test runs ReceiverLinkPoll itself.
TEST(DeviceLifecycle, ReceiverLinksAndUnlinksTheMouse) {
    World w;
    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Keyboard));
    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Receiver));
    w.devices->Receiver().LinkMouse(w.devices->MousePtr());
    w.Discover();
    EXPECT_GE(w.window.pollRequests, 1) << "the receiver's arrival starts the link poll";
    EXPECT_FALSE(w.mouse.IsCommandChannelOpen()) << "nothing behind the receiver before the poll";

    // Plays the poll timer firing once, which binds the mouse through the receiver with the mouse
    // as target byte.
    w.lifecycle.ReceiverLinkPoll();
    EXPECT_TRUE(w.lifecycle.MouseLinked());
    EXPECT_FALSE(w.lifecycle.KeyboardLinked());
    EXPECT_TRUE(w.mouse.IsCommandChannelOpen());
    EXPECT_TRUE(w.mouse.CommandChannel().ReceiverMode());
    EXPECT_EQ(w.mouse.CommandChannel().ReceiverTarget(), hid::kTargetMouse);
    EXPECT_GE(w.Entry(1).connects, 1);
    EXPECT_FALSE(w.keyboard.CommandChannel().ReceiverMode())
        << "polling leaves the wired keyboard alone";
    // The connect timer would now report the link as up.
    w.window.SendEntryNotice(1, 1);

    // Unplugging the selected keyboard selects the mouse.
    ASSERT_TRUE(w.devices->Unplug(sim::SimUnit::Keyboard));
    // Removing the selected keyboard moves the selection to the only entry still shown, the mouse.
    w.Discover();
    EXPECT_TRUE(w.Entry(1).selected);
    EXPECT_EQ(w.lifecycle.CurrentDevice(), &w.mouse);

    // An unlink is seen only at the next poll, which closes the mouse channel and hides its entry.
    w.devices->Receiver().UnlinkMouse();
    w.lifecycle.ReceiverLinkPoll();
    EXPECT_FALSE(w.lifecycle.MouseLinked());
    EXPECT_FALSE(w.mouse.IsCommandChannelOpen());
    EXPECT_FALSE(w.Entry(1).shown);

    w.devices->Receiver().LinkMouse(w.devices->MousePtr());
    w.lifecycle.ReceiverLinkPoll();
    EXPECT_TRUE(w.mouse.IsCommandChannelOpen());
    w.window.SendEntryNotice(1, 1);

    // The receiver's slots are watched once a device is linked: pulling it
    // out loses the mouse.
    ASSERT_TRUE(w.devices->Unplug(sim::SimUnit::Receiver));
    // Unplugging the receiver reaches the mouse through discovery, with no poll needed.
    w.Discover();
    EXPECT_FALSE(w.mouse.IsCommandChannelOpen());
    EXPECT_FALSE(w.Entry(1).shown);
    EXPECT_TRUE(w.window.noDeviceShown);
}

// The same keyboard object moves between the receiver and the cable without being rebound to
// another row.
TEST(DeviceLifecycle, KeyboardThroughTheReceiverAndBackToTheCable) {
    World w;
    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Receiver));
    w.devices->Receiver().LinkKeyboard(w.devices->KeyboardPtr());
    w.Discover();
    w.lifecycle.ReceiverLinkPoll();
    ASSERT_TRUE(w.lifecycle.KeyboardLinked());
    EXPECT_TRUE(w.keyboard.IsCommandChannelOpen());
    EXPECT_TRUE(w.keyboard.CommandChannel().ReceiverMode());
    EXPECT_EQ(w.keyboard.GetSlotRecord().deviceType, hid::kDeviceKeyboard)
        << "the receiver keyboard takes the wired keyboard's identity";
    w.window.SendEntryNotice(0, 1);

    // The cable is plugged in while the keyboard is linked: it switches over.
    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Keyboard));
    // With both paths present the cable wins: the channel leaves receiver mode.
    w.Discover();
    EXPECT_TRUE(w.keyboard.IsCommandChannelOpen());
    EXPECT_FALSE(w.keyboard.CommandChannel().ReceiverMode());

    // And back to the receiver when the cable goes.
    ASSERT_TRUE(w.devices->Unplug(sim::SimUnit::Keyboard));
    // When the cable goes, the still-linked keyboard is taken back through the receiver.
    w.Discover();
    EXPECT_TRUE(w.keyboard.IsCommandChannelOpen());
    EXPECT_TRUE(w.keyboard.CommandChannel().ReceiverMode());

    // With the receiver gone too, the keyboard has no path left, and the link flag is cleared so
    // that a later receiver links again.
    ASSERT_TRUE(w.devices->Unplug(sim::SimUnit::Receiver));
    w.Discover();
    EXPECT_FALSE(w.keyboard.IsCommandChannelOpen());
    EXPECT_FALSE(w.lifecycle.KeyboardLinked()) << "a new receiver links again";
}

TEST(DeviceLifecycle, MousePadAndHeadset) {
    World w;
    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::MousePad));
    ASSERT_TRUE(w.devices->Plug(sim::SimUnit::Headset));
    w.Discover();
    EXPECT_TRUE(w.pad.IsCommandChannelOpen());
    EXPECT_TRUE(w.headset.IsCommandChannelOpen());
    EXPECT_TRUE(w.Entry(2).shown);
    EXPECT_TRUE(w.Entry(3).shown);
    // The two flags add up to exactly one, so one of the two entries is selected, whichever
    // arrived first.
    EXPECT_EQ(w.Entry(2).selected + w.Entry(3).selected, 1)
        << "only the first connected one is selected";
    ASSERT_TRUE(w.devices->Unplug(sim::SimUnit::MousePad));
    w.Discover();
    EXPECT_FALSE(w.pad.IsCommandChannelOpen());
    // Unplugging the selected pad passes the selection to the headset, the only entry still shown.
    EXPECT_TRUE(w.Entry(3).selected);
}
