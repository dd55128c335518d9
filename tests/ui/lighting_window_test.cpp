// The lighting page in the real window against the simulated keyboard, for
// what a person does with the mouse: drags on the palette reach the device
// and the profile file at a bounded pace and end with the last colour, and
// in the per-key mode a drag over keys paints them in the picture, in the
// profile's custom group and in the keyboard's colour table.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>

#include "device/device_classes.h"
#include "device/palette.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "profile/profile_data.h"
#include "ui/controls/color_palette.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/notification.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/lighting_page_hooks.h"
#include "ui_test_support.h"
#include "window_test_support.h"

using uitest::ProcessUntil;
using uitest::WindowWorld;

namespace {

// Fixture that starts the whole window with a simulated keyboard, waits for its key map, then
// opens the lighting tab and takes the page of row 0.
class LightingWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program folder is shared by the whole process, so it is saved here and restored in
        // TearDown for the tests that follow.
        oldProgramFolder_ = platform::ProgramFolder();
        platform::SetProgramFolder(std::string(QX70_SOURCE_DIR) + "/resources/");
        ASSERT_TRUE(world_.StartWithKeyboard());
        ASSERT_TRUE(ProcessUntil([&] { return keyboard().Maps().keyCount > 0; }, 5000));
        auto* tab = qobject_cast<QAbstractButton*>(Find("deng_Op_tab"));
        ASSERT_NE(tab, nullptr);
        uitest::Click(tab);
        page_ = ui::LightPageOf(wnd().PageOfRow(0));
        ASSERT_NE(page_, nullptr);
        ASSERT_TRUE(ProcessUntil([&] { return page_->isVisible(); }, 2000));
    }
    void TearDown() override { platform::SetProgramFolder(oldProgramFolder_); }

    ui::CMainWnd& wnd() { return world_.Window(); }
    device::CVornelKeyboardDevice& keyboard() { return world_.Keyboard(); }
    QWidget* Find(const char* name) { return world_.KeyboardPageControl(name); }
    // As a person's choice in the mode combo.
    void PickMode(int mode) {
        auto* combo = qobject_cast<QComboBox*>(Find("light_combo_modeSelect"));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(mode);
        wnd().SendNotify(combo, QString::fromLatin1(ui::notify::kItemSelect),
                         static_cast<uintptr_t>(mode));
        ASSERT_EQ(keyboard().LiveLight().SelectItem, mode);
    }
    // Loads the profile from disk into a fresh object, so the result shows what was saved rather
    // than what is held in memory.
    profile::LightInfo LightInFile() {
        profile::CKeyboardProfiledata data;
        data.LoadProfile(keyboard().Profile().GetProfilePath());
        return data.GetLightInfo();
    }
    // The left button is held except on release; the event's own button is left for a press or
    // release and none for a move, as with real mouse events.
    static void Mouse(QWidget* w, QEvent::Type type, QPoint at) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    std::string oldProgramFolder_;
    WindowWorld world_;
    ui::CLightControlUI* page_ = nullptr;
};

// A new profile in mode 19 offers 30 custom groups with group 0 chosen, and its texts must be
// translated rather than ids that start with "light_".
TEST_F(LightingWindow, NewProfileListsTheCustomGroupsWithTheFirstSelected) {
    PickMode(19);
    auto* groups = qobject_cast<QComboBox*>(Find("light_combo_custommodeSelect"));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->count(), 30);
    EXPECT_EQ(groups->currentIndex(), 0);
    EXPECT_TRUE(groups->isVisible());
    // Names and hint come from the language file, not their ids.
    EXPECT_FALSE(groups->itemText(0).startsWith(QLatin1String("light_")));
    QWidget* hint = Find("light_custom_hint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(ui::ControlText(hint).isEmpty());
    EXPECT_FALSE(ui::ControlText(hint).startsWith(QLatin1String("light_")));
}

TEST_F(LightingWindow, DragAcrossKeysPaintsThemInPictureProfileAndKeyboard) {
    PickMode(19);
    // Swatch 8 is pure blue; clicking it makes the live colour blue before any painting.
    auto* blue = qobject_cast<QAbstractButton*>(Find("color_option_8"));
    ASSERT_NE(blue, nullptr);
    ASSERT_EQ(page_->GetSwatchColor(8) & 0xFFFFFFu, 0x0000FFu);
    uitest::Click(blue);
    ASSERT_EQ(keyboard().LiveLight().Blue, 255);

    QWidget* panel = Find("device_key_light");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(ProcessUntil([&] { return panel->isVisible(); }, 2000));
    std::vector<QPoint> centres;
    for (int key : {43, 44, 45, 46}) {
        QWidget* w = Find(("key_" + std::to_string(key)).c_str());
        ASSERT_NE(w, nullptr);
        centres.push_back(w->geometry().center());
    }
    platform::DebugCapture capture;
    // Presses on key 43 and moves across 44, 45 and 46 with no release; those LEDs must already be
    // blue while key 47 stays untouched.
    Mouse(panel, QEvent::MouseButtonPress, centres.front());
    for (size_t i = 1; i < centres.size(); ++i)
        Mouse(panel, QEvent::MouseMove, centres[i]);
    // Shown at once, before the release.
    for (int key : {43, 44, 45, 46}) {
        const device::LedColour c = keyboard().LedColours().Get(static_cast<size_t>(key));
        EXPECT_EQ(c.r, 0) << key;
        EXPECT_EQ(c.b, 255) << key;
    }
    EXPECT_EQ(keyboard().LedColours().Get(47).b, 0);
    Mouse(panel, QEvent::MouseButtonRelease, centres.back());

    // The profile file's group 0 holds the four keys.
    profile::CKeyboardProfiledata data;
    data.LoadProfile(keyboard().Profile().GetProfilePath());
    // Group 0, with 170 entries, holds exactly the four keys; neighbours 42 and 47 stay at 0.
    const auto stored = data.PeekCustomLightColors(0, 170);
    for (int key : {43, 44, 45, 46})
        EXPECT_EQ(stored[static_cast<size_t>(key)].Blue, 255) << key;
    EXPECT_EQ(stored[42].Blue, 0);
    EXPECT_EQ(stored[47].Blue, 0);

    // The keyboard's table of group 0: the four keys' LEDs hold blue's slot.
    const auto table = world_.Devices().ReadRegion("keyboard", "colourtable0");
    ASSERT_TRUE(table.has_value());
    // Each table byte holds two LEDs, the even one in the low nibble and the odd one in the high;
    // a nibble holds palette slot plus one, so 0 means unlit. LED 10, for example, is byte 5's low
    // nibble.
    const int slot = device::PaletteSlotOf(0, 0, 255) + 1;
    int lit = 0;
    for (int key : {43, 44, 45, 46}) {
        const int d = keyboard().KeyToLed(key);
        ASSERT_GE(d, 0);
        ASSERT_LT(d, 128);
        const uint8_t byte = (*table)[static_cast<size_t>(d / 2)];
        EXPECT_EQ(d % 2 == 0 ? byte & 0x0F : byte >> 4, slot) << key;
    }
    // Counting non-zero nibbles over the whole table must give 4, proving that no other LED was
    // painted.
    for (uint8_t byte : *table)
        lit += (byte & 0x0F) != 0 ? 1 : 0, lit += (byte >> 4) != 0 ? 1 : 0;
    EXPECT_EQ(lit, 4);
    EXPECT_GE(capture.Count("custom colours sent: 1"), 1u);
    EXPECT_GE(capture.Count("light change saved"), 1u);

    // Another colour picked later keeps the painted keys.
    auto* red = qobject_cast<QAbstractButton*>(Find("color_option_0"));
    ASSERT_NE(red, nullptr);
    uitest::Click(red);
    EXPECT_EQ(keyboard().LedColours().Get(44).b, 255);
    EXPECT_EQ(keyboard().LedColours().Get(44).r, 0);
}

// The fourth hook argument is the clock; the test moves it by hand, so pacing depends only on now.
TEST_F(LightingWindow, PaletteDragIsPacedAndEndsWithTheLastColour) {
    PickMode(5);
    uint64_t now = 5000;
    ui::LightingPageHooks hooks(
        [this] { return wnd().CurrentDevice(); },
        [this](device::CVornelUSBDevice* d) { return wnd().PageOfRow(d->GetModelRow()); }, {},
        [&now] { return now; });
    wnd().SetPageHooks(pages::Owner::LightingPage, &hooks);
    auto* palette = qobject_cast<ui::CColorPaletteUI*>(Find("deng_Color_Pallet"));
    ASSERT_NE(palette, nullptr);
    const QRect area = palette->AreaRect();

    platform::DebugCapture capture;
    // 41 steps over a second, the timer's turn after each.
    Mouse(palette, QEvent::MouseButtonPress, area.topLeft() + QPoint(1, 1));
    for (int step = 1; step <= 40; ++step) {
        now += 25;
        uitest::ProcessPending();
        const QPoint at(area.left() + step * (area.width() - 2) / 40,
                        area.top() + step * (area.height() - 2) / 80);
        Mouse(palette, QEvent::MouseMove, at);
    }
    const uint32_t last = palette->GetSelectColor();
    // The edits follow the drag.
    EXPECT_EQ(page_->GetEditR().toInt(), static_cast<int>(last >> 16 & 0xFF));
    // The release comes 20 ms after the last move; afterwards nothing may be waiting, meaning the
    // last colour was sent.
    now += 20;
    Mouse(palette, QEvent::MouseButtonRelease, area.center());
    EXPECT_FALSE(hooks.Waiting());

    const size_t sent = capture.Count("light change sent: 1");
    const size_t saved = capture.Count("light change saved");
    // Bounds of 9 to 12 sends and 2 to 4 saves over the second hold the pace, while the file and
    // the settings bytes 6, 7 and 8 must still end with the last colour.
    EXPECT_GE(sent, 9u);
    EXPECT_LE(sent, 12u);
    EXPECT_GE(saved, 2u);
    EXPECT_LE(saved, 4u);
    const profile::LightInfo file = LightInFile();
    EXPECT_EQ(file.Red, last >> 16 & 0xFF);
    EXPECT_EQ(file.Green, last >> 8 & 0xFF);
    EXPECT_EQ(file.Blue, last & 0xFF);
    const auto record = world_.Devices().ReadRegion("keyboard", "settings");
    ASSERT_TRUE(record.has_value());
    ASSERT_GT(record->size(), 8u);
    EXPECT_EQ((*record)[6], last >> 16 & 0xFF);
    EXPECT_EQ((*record)[7], last >> 8 & 0xFF);
    EXPECT_EQ((*record)[8], last & 0xFF);
    // Unhooks before hooks, a local, goes out of scope.
    wnd().SetPageHooks(pages::Owner::LightingPage, nullptr);
}

// Each move updates the live preview at once; no more than four sends reach the device, and the
// release value 1 reaches both the file and settings byte 2.
TEST_F(LightingWindow, SliderDragShowsAtOnceAndSendsTheReleaseValue) {
    PickMode(5);
    platform::DebugCapture capture;
    auto* slider = Find("deng_light_slider");
    ASSERT_NE(slider, nullptr);
    // A drag raises moves, then the value at the release.
    for (int v : {3, 2, 1}) {
        wnd().SendNotify(slider, QString::fromLatin1(ui::notify::kMoveValueChanged),
                         static_cast<uintptr_t>(v));
        EXPECT_EQ(keyboard().LiveLight().Light, v);  // the preview has it at once
    }
    // The first move goes at once; the others wait for their turn.
    EXPECT_GE(capture.Count("light change sent: 1"), 1u);
    ui::SetControlValue(slider, 1);
    wnd().SendNotify(slider, QString::fromLatin1(ui::notify::kValueChanged), 1);
    EXPECT_LE(capture.Count("light change sent: 1"), 4u);
    EXPECT_EQ(LightInFile().Light, 1);
    const auto record = world_.Devices().ReadRegion("keyboard", "settings");
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ((*record)[2], 1);
}

// Closing the world mid-drag, with no release, must still save the last colour shown to the
// profile file.
TEST_F(LightingWindow, ClosingDuringADragKeepsTheLastColour) {
    PickMode(5);
    auto* palette = qobject_cast<ui::CColorPaletteUI*>(Find("deng_Color_Pallet"));
    ASSERT_NE(palette, nullptr);
    const QRect area = palette->AreaRect();
    Mouse(palette, QEvent::MouseButtonPress, area.topLeft() + QPoint(2, 2));
    for (int step = 1; step <= 5; ++step)
        Mouse(palette, QEvent::MouseMove, area.topLeft() + QPoint(2 + step * 10, 2 + step * 5));
    const uint32_t last = palette->GetSelectColor();
    const std::string path = keyboard().Profile().GetProfilePath();
    world_.Close();
    profile::CKeyboardProfiledata data;
    data.LoadProfile(path);
    const profile::LightInfo file = data.GetLightInfo();
    EXPECT_EQ(file.Red, last >> 16 & 0xFF);
    EXPECT_EQ(file.Green, last >> 8 & 0xFF);
    EXPECT_EQ(file.Blue, last & 0xFF);
}

}  // namespace
