// The main window's own rules: the scale, the VoveDoda report, the lighting
// control toggle, the entries' link notices and SetEntryState, the scroll
// buttons, the bar lock, the tray toggle, suspend and the game events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>

#include "device/device_classes.h"
#include "device/device_views.h"
#include "device/light_change.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "profile/profile_data.h"
#include "sim/sim_models.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/registered_messages.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window_messages.h"
#include "ui/main_window/app_messages.h"
#include "ui/main_window/tray_menu.h"
#include "ui/pages/device_option_ui.h"
#include "ui_test_support.h"
#include "window_test_support.h"

using uitest::ProcessUntil;
using uitest::WindowWorld;

// Both dimensions must reach the full-size pair for 144: a shortfall in width alone (1500x1080) or
// in height alone (1920x960) gives 96, as 1366x768 does.
TEST(WindowRules, ScaleFollowsTheMonitorSize) {
    EXPECT_EQ(ui::ScaleForMonitor(1920, 1080), 144);
    EXPECT_EQ(ui::ScaleForMonitor(1366, 768), 96);
    EXPECT_EQ(ui::ScaleForMonitor(1500, 1080), 96);
    EXPECT_EQ(ui::ScaleForMonitor(1920, 960), 96);
    // The capture collects debug output from this point on and keeps all of it, so the negative
    // check after 144 and 120 must run before the rejected values are passed.
    platform::DebugCapture capture;
    EXPECT_EQ(ui::CheckedScale(144), 144);
    EXPECT_EQ(ui::CheckedScale(120), 120);
    EXPECT_FALSE(capture.Contains("MAIN_WND DPI SET ERROR"));
    // Values other than the accepted ones, zero included, come back as 96 and write the error line
    // that the next check looks for.
    EXPECT_EQ(ui::CheckedScale(100), 96);
    EXPECT_EQ(ui::CheckedScale(0), 96);
    EXPECT_TRUE(capture.Contains("MAIN_WND DPI SET ERROR"));
}

TEST(WindowRules, VoveDodaReportListsTheModels) {
    // The report is a fixed array of 256 entries; the test pins entries 0 to 16 and requires the
    // rest to be zero.
    const std::array<int32_t, 256> r = ui::BuildVoveDodaReport();
    EXPECT_EQ((std::vector<int32_t>(r.begin(), r.begin() + 5)),
              (std::vector<int32_t>{2, 3, 0, 2, 4}));
    EXPECT_EQ(r[5], 0x320F);
    EXPECT_EQ(r[6], 0x22AB);
    EXPECT_EQ(r[7], 1);
    EXPECT_EQ(r[8 + 2], 2);  // mouse type
    EXPECT_EQ(r[14], 0x0C76);
    EXPECT_EQ(r[15], 0x1630);
    EXPECT_EQ(r[16], 7);
    // ASSERT stops at the first non-zero entry and streams its index into the failure message.
    for (size_t i = 17; i < r.size(); ++i)
        ASSERT_EQ(r[i], 0) << i;
}

TEST(WindowRules, LightingControlToggleAndMessage) {
    // Start must succeed before Window() is used; every window test below follows this order.
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    QWidget* button = wnd.FindControl(QStringLiteral("control_light_status"));
    ASSERT_NE(button, nullptr);
    // A single click leaves the state at 0, changes the button's text, and is passed on to the
    // devices of all four rows.
    uitest::Click(button);
    EXPECT_EQ(wnd.LightControlState(), 0);
    EXPECT_EQ(ui::ControlText(button), QString::fromUtf8("不控制灯光"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(wnd.DeviceOfRow(row)->GetLightControl(), 0);
    const uint32_t control = ui::RegisteredAppMessages().lightControl;
    wnd.Send(control, 0, 1);  // wParam other than 1: ignored
    EXPECT_EQ(wnd.LightControlState(), 0);
    // lParam is 1 in both sends, so the difference between this call and the ignored one comes
    // from wParam alone.
    wnd.Send(control, 1, 1);
    EXPECT_EQ(wnd.LightControlState(), 1);
    EXPECT_EQ(ui::ControlText(button), QString::fromUtf8("控制灯光"));
    EXPECT_EQ(wnd.DeviceOfRow(2)->GetLightControl(), 1);
}

// No title-bar button without something behind it, only the one of
// "Maximise" and "Restore" that applies, devices named from the language
// files, and the lighting-control button says what it does.
TEST(WindowRules, TitleBarAndDeviceBarShowWhatWorks) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    // isVisibleTo(&wnd) checks visibility relative to the window, so it holds whether or not the
    // window itself is on screen.
    for (const char* dead : {"gamemodebtn", "smarteyesbtn", "cloudbtn"}) {
        QWidget* button = wnd.FindControl(QString::fromLatin1(dead));
        ASSERT_NE(button, nullptr) << dead;
        EXPECT_FALSE(button->isVisibleTo(&wnd)) << dead;
    }
    QWidget* max = wnd.FindControl(QStringLiteral("maxbtn"));
    QWidget* restore = wnd.FindControl(QStringLiteral("restorebtn"));
    ASSERT_TRUE(max != nullptr && restore != nullptr);
    EXPECT_TRUE(max->isVisibleTo(&wnd));
    EXPECT_FALSE(restore->isVisibleTo(&wnd));
    // The swap between the two buttons happens through events after the state change, hence the
    // wait rather than an immediate check.
    wnd.showMaximized();
    ASSERT_TRUE(ProcessUntil([&] { return restore->isVisibleTo(&wnd); }, 2000));
    EXPECT_FALSE(max->isVisibleTo(&wnd));
    wnd.showNormal();
    ASSERT_TRUE(ProcessUntil([&] { return max->isVisibleTo(&wnd); }, 2000));
    EXPECT_FALSE(restore->isVisibleTo(&wnd));

    // Entry i takes its text from names[i]; the order must match the rows.
    const char* names[] = {"kb_bar_name_text", "ms_device_name_text", "mp_device_name_text",
                           "hd_device_name_text"};
    for (int row = 0; row < 4; ++row) {
        QWidget* label =
            ui::FindSubControlByName(wnd.EntryOfRow(row), QStringLiteral("device_select_name"));
        ASSERT_NE(label, nullptr) << row;
        EXPECT_EQ(ui::ControlText(label), ui::TextManager::Instance().Text(
                                              QString::fromLatin1(names[static_cast<size_t>(row)])))
            << row;
        // Without this check, an empty label and an empty lookup would satisfy the comparison
        // above.
        EXPECT_FALSE(ui::ControlText(label).isEmpty()) << row;
    }
    QWidget* lights = wnd.FindControl(QStringLiteral("control_light_status"));
    ASSERT_NE(lights, nullptr);
    EXPECT_FALSE(lights->toolTip().isEmpty());
}

TEST(WindowRules, LinkNoticesShowSelectAndHideEntries) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    // Link back while nothing is shown: shown and selected.
    wnd.Send(device::kMsgEntryNotice, 2, 1);
    EXPECT_TRUE(w.Selected(2));
    EXPECT_FALSE(w.NoDeviceShown());
    // Link back while another is shown: shown, not selected.
    wnd.Send(device::kMsgEntryNotice, 3, 1);
    EXPECT_TRUE(w.Shown(3));
    EXPECT_FALSE(w.Selected(3));
    // Out of range: nothing.
    wnd.Send(device::kMsgEntryNotice, 9, 1);
    // Casting -1 gives the largest uintptr_t; neither this send nor the one with 9 may change
    // anything, and the next steps depend on row 2 still being the selected one.
    wnd.Send(device::kMsgEntryNotice, static_cast<uintptr_t>(-1), 0);
    // The selected one is lost: the next shown one is selected.
    platform::DebugCapture capture;
    wnd.Send(device::kMsgEntryNotice, 2, 0);
    EXPECT_FALSE(w.Shown(2));
    EXPECT_TRUE(w.Selected(3));
    EXPECT_TRUE(capture.Contains("2.4gcesvdfherhue 1"));
    wnd.Send(device::kMsgEntryNotice, 3, 0);
    EXPECT_TRUE(w.NoDeviceShown());
    // With no entry shown, the switch goes back to index 0.
    EXPECT_EQ(ui::ControlCurrentIndex(wnd.FindControl(QStringLiteral("device_switch"))), 0);
}

TEST(WindowRules, ScrollButtonsMoveAlongTheShownEntries) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    // Row 0 comes first while nothing is shown, so it is selected; rows 2 and 3 are only shown,
    // and row 1 is never linked.
    for (int row : {0, 2, 3})
        wnd.Send(device::kMsgEntryNotice, static_cast<uintptr_t>(row), 1);
    ASSERT_TRUE(w.Selected(0));
    QWidget* next = wnd.FindControl(QStringLiteral("device_select_next"));
    QWidget* prev = wnd.FindControl(QStringLiteral("device_select_prev"));
    uitest::Click(next);
    EXPECT_TRUE(w.Selected(2)) << "the hidden mouse entry is skipped";
    uitest::Click(next);
    EXPECT_TRUE(w.Selected(3));
    uitest::Click(next);
    // The selection stops at the last entry and does not wrap around to the first.
    EXPECT_TRUE(w.Selected(3)) << "nothing after the last";
    uitest::Click(prev);
    EXPECT_TRUE(w.Selected(2));
    // The index is the row number (2), not the position among the shown entries, where row 2 would
    // be second.
    EXPECT_EQ(wnd.SelectedEntryIndex(), 2);
}

TEST(WindowRules, BarLockAndLoadingLayer) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    QWidget* bar = wnd.FindControl(QStringLiteral("device_select_layout"));
    EXPECT_TRUE(wnd.KeyEditFlag());
    // In every call here the second argument sets the key-edit flag, and the first decides whether
    // the bar follows it: (true,false) disables both, (false,true) sets only the flag, (true,true)
    // enables the bar again.
    wnd.BarLock(true, false);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_FALSE(wnd.KeyEditFlag());
    wnd.BarLock(false, true);
    EXPECT_FALSE(bar->isEnabled()) << "without bars only the flag changes";
    EXPECT_TRUE(wnd.KeyEditFlag());
    wnd.BarLock(true, true);
    EXPECT_TRUE(bar->isEnabled());
    // isHidden reads the explicit hide state, so these checks do not depend on the window being
    // painted.
    wnd.ShowLoadingLayer(true);
    EXPECT_FALSE(wnd.FindControl(QStringLiteral("Loading_Layout"))->isHidden());
    EXPECT_FALSE(wnd.FindControl(QStringLiteral("dark_device_bk"))->isHidden());
    wnd.ShowLoadingLayer(false);
    EXPECT_TRUE(wnd.FindControl(QStringLiteral("Loading_Layout"))->isHidden());
}

TEST(WindowRules, TrayClickHidesAndShowsWithThePageHiddenFlag) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    ASSERT_TRUE(wnd.isVisible());
    // lParam carries the mouse message and wParam is 0; the same send toggles between hiding and
    // showing.
    wnd.Send(ui::kTrayNotifyMessage, 0, ui::kWmLButtonUp);
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_TRUE(wnd.DeviceOfRow(0)->IsPageHidden());
    EXPECT_TRUE(wnd.DeviceOfRow(1)->IsPageHidden());
    wnd.Send(ui::kTrayNotifyMessage, 0, ui::kWmLButtonUp);
    EXPECT_TRUE(wnd.isVisible());
    EXPECT_FALSE(wnd.DeviceOfRow(0)->IsPageHidden());
}

TEST(WindowRules, SuspendedWindowIgnoresPrivateMessages) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    // While suspended, entry notices are dropped, and the same notice after the resume is acted
    // on.
    wnd.Send(ui::kWmPowerBroadcast, ui::kPbtApmSuspend, 0);
    ASSERT_TRUE(wnd.Suspended());
    wnd.Send(device::kMsgEntryNotice, 2, 1);
    EXPECT_FALSE(w.Shown(2));
    // The lighting-control message is still handled, and kept for resume.
    wnd.Send(ui::RegisteredAppMessages().lightControl, 1, 0);
    EXPECT_EQ(wnd.LightControlState(), 0);
    wnd.Send(ui::kWmPowerBroadcast, ui::kPbtApmResumeAutomatic, 0);
    EXPECT_FALSE(wnd.Suspended());
    EXPECT_EQ(wnd.DeviceOfRow(0)->GetLightControl(), 0);
    wnd.Send(device::kMsgEntryNotice, 2, 1);
    EXPECT_TRUE(w.Shown(2));
}

TEST(WindowRules, GameEventsShowTheGamesModeAndTheProfileKeepsTheUsers) {
    // The keyboard's mode list comes from the real default data.
    const std::string oldProgramFolder = platform::ProgramFolder();
    // The Restore destructor puts the old folder back even when an ASSERT below returns early, so
    // later tests are not left with this folder.
    platform::SetProgramFolder(std::string(QX70_SOURCE_DIR) + "/resources/");
    struct Restore {
        std::string folder;
        ~Restore() { platform::SetProgramFolder(folder); }
    } restore{oldProgramFolder};
    WindowWorld w;
    ASSERT_TRUE(w.StartWithKeyboard());
    ui::CMainWnd& wnd = w.Window();
    auto* keyboard = static_cast<device::CVornelKeyboardDevice*>(wnd.DeviceOfRow(0));
    // The keyboard's info block is filled after the start, so the test waits up to 5000 ms for
    // keys to appear.
    ASSERT_TRUE(ProcessUntil([&] { return keyboard->InfoBlock().KeyCount() > 0; }, 5000));
    auto deviceMode = [&] {
        const std::vector<uint8_t> s = w.Devices().Keyboard().Region(sim::kRegionSettings);
        // The first byte of the settings region picks a 25-byte record, and the mode is byte 1 of
        // that record: with s[0]=2, at=51. An empty or too-short region gives -1.
        const size_t at = s.empty() ? 0 : static_cast<size_t>(s[0]) * 25 + 1;
        return at > 0 && at < s.size() ? static_cast<int>(s[at]) : -1;
    };
    auto fileMode = [&] {
        // A fresh profile object reread from disk shows what was saved, not what the keyboard's
        // own profile holds in memory.
        profile::CKeyboardProfiledata reread;
        reread.SetDefaultDataPath(keyboard->DefaultDataFile());
        reread.LoadProfile(keyboard->ProfileFile());
        return static_cast<int>(reread.GetLightInfo().SelectItem);
    };
    // The test requires a non-zero id before it sends that message.
    const uint32_t kill = ui::FindRegisteredMessage("Game_Kill");
    ASSERT_NE(kill, 0u);
    // Modes beyond 20 are the user's as well.
    for (const int user : {5, 25}) {
        ASSERT_EQ(device::ChangeLight(keyboard, {device::LightField::Mode, user}), 1);
        ASSERT_EQ(deviceMode(), user);
        // After two Game_Kill events in a row, the device must show mode 9 while the file and the
        // profile still hold the user's mode.
        wnd.Send(kill, 0, 9);
        wnd.Send(kill, 0, 9);
        EXPECT_EQ(deviceMode(), 9) << "the keyboard shows the game's mode";
        EXPECT_EQ(fileMode(), user) << "the file keeps the user's choice";
        EXPECT_EQ(keyboard->Profile().GetLightInfo().SelectItem, static_cast<uint8_t>(user));
        // Timer 1066 brings the user's mode back to the keyboard.
        wnd.Send(ui::kWmTimer, ui::kGameEventTimer, 0);
        EXPECT_EQ(deviceMode(), user);
        EXPECT_EQ(fileMode(), user);
        EXPECT_EQ(keyboard->CurrentLight().SelectItem, static_cast<uint8_t>(user));
    }
    // Another w, or a mode the keyboard does not have: no change.
    wnd.Send(ui::FindRegisteredMessage("Game_End"), 5, 9);
    wnd.Send(ui::FindRegisteredMessage("Game_Death"), 0, 34);
    EXPECT_EQ(deviceMode(), 25);
    // The timer sent after the ignored events also leaves mode 25 in place.
    wnd.Send(ui::kWmTimer, ui::kGameEventTimer, 0);
    EXPECT_EQ(deviceMode(), 25);
}

TEST(WindowRules, TrayMenuOpensOnRightClickAndExitCloses) {
    WindowWorld w;
    ASSERT_TRUE(w.Start());
    ui::CMainWnd& wnd = w.Window();
    // The tray menu is a top-level window of its own, so the search covers every top-level widget
    // and not just the children of wnd.
    auto menuShown = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (qobject_cast<ui::CTrayMenuWnd*>(top) != nullptr && top->isVisible())
                return true;
        }
        return false;
    };
    // The menu appears through events, so the test waits until it is visible.
    wnd.Send(ui::kTrayNotifyMessage, 0, ui::kWmRButtonUp);
    ASSERT_TRUE(ProcessUntil(menuShown));
    // The capture starts after the menu is open, so the line it waits for comes from the exit
    // command.
    platform::DebugCapture capture;
    wnd.MenuCommand(QStringLiteral("exit"));
    ASSERT_TRUE(ProcessUntil([&] { return capture.Contains("退出测试"); }));
    EXPECT_FALSE(wnd.isVisible());
}
