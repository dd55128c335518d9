// The lighting page built on its own from its layout: the mode rules on the
// real controls, swatches, colour edits, music colours; the palette's
// notifications; the lighting routes against a keyboard; the skin panel.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <memory>

#include "device/keyboard_device.h"
#include "device/light_change.h"
#include "pages/skin_observer.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "ui/controls/color_palette.h"
#include "ui/controls/colour_fill.h"
#include "ui/dialogs/color_select_wnd.h"
#include "ui/dialogs/skin_frame.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/skin.h"
#include "ui/framework/text_manager.h"
#include "ui/main_window/skin_background.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/lighting_page_hooks.h"
#include "ui_test_support.h"
#include "window_test_support.h"

namespace {

using ui::CLightControlUI;
using uitest::RecordingWindow;

// Fixture that builds the lighting page alone from its layout file inside a recording window, so
// each test sees the page's real controls and the notifications the window records.
class LightPageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::UseProgramSkin();
        window_ = std::make_unique<RecordingWindow>(
            QStringLiteral("XML\\CustomControlXML\\LightControl.xml"));
        ASSERT_TRUE(window_->Create(nullptr, QStringLiteral("light"), 780, 300));
        window_->show();
        // Waits for the window's init notification, then clears the recorded list so each test
        // counts only the notifications its own steps raise.
        uitest::ProcessUntil([&] { return window_->Count(QStringLiteral("windowinit")) > 0; });
        window_->notifications.clear();
        // The layout's root is the page itself; if the root is of another type the cast gives null
        // and the test stops.
        page_ = qobject_cast<CLightControlUI*>(window_->Root());
        ASSERT_NE(page_, nullptr);
        std::vector<std::string> names;
        std::vector<bool> visible;
        // Thirty-four modes named light_mode_0 to light_mode_33, all visible except mode 0, whose
        // combo row is then hidden; the two fours become the brightness and speed slider maxima.
        for (int i = 0; i < 34; ++i) {
            names.push_back("light_mode_" + std::to_string(i));
            visible.push_back(i != 0);
        }
        page_->SetDeviceKind(1);
        page_->InitModes(names, visible, 4, 4);
    }
    // Looks a control up by its layout name; null when the layout has none.
    QWidget* C(const char* name) { return window_->FindControl(QString::fromLatin1(name)); }
    // Both helpers record a failure naming the control when the layout lacks it; Enabled then
    // answers false and Hidden answers true.
    bool Enabled(const char* name) {
        QWidget* w = C(name);
        EXPECT_NE(w, nullptr) << name;
        return w != nullptr && w->isEnabled();
    }
    bool Hidden(const char* name) {
        QWidget* w = C(name);
        EXPECT_NE(w, nullptr) << name;
        return w == nullptr || w->isHidden();
    }

    // Owns the window and, through it, the page; page_ only borrows a pointer into it.
    std::unique_ptr<RecordingWindow> window_;
    CLightControlUI* page_ = nullptr;
};

// InitModes stores each mode name as the combo item's data, so item 5 carries "light_mode_5"
// whatever text it shows.
TEST_F(LightPageTest, InitModesFillsTheComboAndSliders) {
    auto* combo = qobject_cast<QComboBox*>(C("light_combo_modeSelect"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 34);
    EXPECT_EQ(combo->itemData(5).toString(), QStringLiteral("light_mode_5"));
    EXPECT_TRUE(qobject_cast<QListView*>(combo->view())->isRowHidden(0));
    EXPECT_EQ(qobject_cast<QAbstractSlider*>(C("deng_light_slider"))->maximum(), 4);
    EXPECT_EQ(qobject_cast<QAbstractSlider*>(C("deng_speed_slider"))->maximum(), 4);
}

// Mode 17 leaves only the effect layout usable; SelectMode is a change made by the program, so the
// page must not raise itemselect.
TEST_F(LightPageTest, Mode17DisablesEverythingButTheEffect) {
    page_->SelectMode(17);
    EXPECT_EQ(page_->GetMode(), 17);
    EXPECT_TRUE(Enabled("lighteffect_layout"));
    for (const char* name :
         {"deng_7color_check", "deng_color_layout", "colorpallet_layout", "deng_fx_layout",
          "deng_light_layout", "deng_speed_layout", "light_color_layout"})
        EXPECT_FALSE(Enabled(name)) << name;
    // No notification for a change the program made.
    EXPECT_EQ(window_->Count(QStringLiteral("itemselect")), 0);
}

// Selecting 29 and then 1 checks that the music-mode combo, the colour tab page and the speed
// layout are all put back, not only changed.
TEST_F(LightPageTest, Mode29ShowsTheMusicModeAndColourPage) {
    page_->SelectMode(29);
    EXPECT_FALSE(Hidden("light_combo_AudiomodeSelectLayout"));
    EXPECT_EQ(ui::ControlCurrentIndex(C("light_color_tablayout")), 1);
    EXPECT_FALSE(Enabled("deng_speed_layout"));
    page_->SelectMode(1);
    EXPECT_TRUE(Hidden("light_combo_AudiomodeSelectLayout"));
    EXPECT_EQ(ui::ControlCurrentIndex(C("light_color_tablayout")), 0);
    EXPECT_TRUE(Enabled("deng_speed_layout"));
}

// Each mode's rules also rename the direction check (clockwise for mode 2, right to left for mode
// 1) and show one optional layout: the zone combo for 15, the custom layout for 19.
TEST_F(LightPageTest, ModeRulesSetDirectionTextsAndZoneLayouts) {
    page_->SelectMode(2);
    EXPECT_EQ(C("deng_FXL_check")->property("textId").toString(),
              QStringLiteral("light_set_clockwise_text"));
    page_->SelectMode(15);
    EXPECT_FALSE(Hidden("light_combo_ZZCCmodeSelectLayout"));
    EXPECT_TRUE(Hidden("deng_speed_layout"));
    page_->SelectMode(19);
    EXPECT_FALSE(Hidden("lightcustom_layout"));
    EXPECT_TRUE(Enabled("deng_color_layout"));
    page_->SelectMode(1);
    EXPECT_TRUE(Hidden("lightcustom_layout"));
    EXPECT_EQ(C("deng_FXL_check")->property("textId").toString(),
              QStringLiteral("light_set_right_to_left_text"));
}

// Mode 4 disables the colourful option, and the next mode must enable it again, so a mode's rules
// cannot rely on the previous mode leaving controls enabled.
TEST_F(LightPageTest, ColourfulOptionWorksAgainAfterMode4) {
    page_->SelectMode(4);
    EXPECT_FALSE(Enabled("deng_7colorselect_layout"));
    page_->SelectMode(5);
    EXPECT_TRUE(Enabled("deng_7colorselect_layout"));
    EXPECT_TRUE(Enabled("deng_7color_check"));
}

// The same-effect button appears only when it is asked for and several devices are present; a
// later UpdateModeControls hides it again.
TEST_F(LightPageTest, SameEffectButtonNeedsSeveralDevices) {
    page_->SelectMode(5);
    page_->ShowSameModeButton(true);
    EXPECT_TRUE(Hidden("deng_same_mode"));
    page_->SetMultiDevice(true);
    page_->ShowSameModeButton(true);
    EXPECT_FALSE(Hidden("deng_same_mode"));
    page_->UpdateModeControls(5);  // every mode's rules hide it again
    EXPECT_TRUE(Hidden("deng_same_mode"));
}

// ShowLightInfo spreads one LightInfo over the controls: Green 0x34 shows as "52" in the G edit,
// the three bytes give 0xFF123456 in both palette and colour button, and Fx 0 checks the
// right-hand direction.
TEST_F(LightPageTest, ShowLightInfoShowsEveryField) {
    profile::LightInfo l;
    l.SelectItem = 1;
    l.Light = 3;
    l.Speed = 1;
    l.Fx = 0;
    l.MultiColor = 1;
    l.Red = 0x12, l.Green = 0x34, l.Blue = 0x56;
    page_->ShowLightInfo(l);
    EXPECT_EQ(page_->GetMode(), 1);
    EXPECT_EQ(page_->GetBrightness(), 3);
    EXPECT_EQ(page_->GetSpeed(), 1);
    EXPECT_TRUE(page_->GetMultiColor());
    EXPECT_EQ(page_->GetEditG(), QStringLiteral("52"));
    EXPECT_EQ(page_->GetPaletteColor(), 0xFF123456u);
    EXPECT_EQ(ui::ControlBkColor(C("deng_colordp_btn")).value_or(0), 0xFF123456u);
    EXPECT_TRUE(ui::ControlChecked(C("deng_FXR_check")));
    EXPECT_FALSE(ui::ControlChecked(C("deng_FXL_check")));
}

// Swatch colours come from the layout's bkcolor texts: 0 is red, 12 white, and 13 has no control
// so it reads 0; FindSwatch gives the index of an exact match (blue is 8) and 0 for 1,2,3, which
// no swatch holds.
TEST_F(LightPageTest, SwatchesComeFromTheLayout) {
    EXPECT_EQ(page_->GetSwatchColor(0), 0xFFFF0000u);
    EXPECT_EQ(page_->GetSwatchColor(12), 0xFFFFFFFFu);
    EXPECT_EQ(page_->GetSwatchColor(13), 0u);  // missing
    EXPECT_EQ(page_->FindSwatch(0, 0, 255), 8);
    EXPECT_EQ(page_->FindSwatch(1, 2, 3), 0);
    // A swatch whose colour text is no colour is missing its colour.
    C("color_option_3")->setProperty("bkcolor", QStringLiteral("red"));
    EXPECT_EQ(page_->GetSwatchColor(3), 0u);
    EXPECT_EQ(page_->FindSwatch(0, 0, 255), 0);
}

// ClampColourEdit(1) reads the G edit, clamps it to 0–255 and writes the clamped number back:
// blanks are trimmed, text and empty input give 0, and a number too large for an int gives 255.
TEST_F(LightPageTest, ColourEditsAreClampedAndRewritten) {
    auto* g = qobject_cast<QLineEdit*>(C("deng_edit_G"));
    ASSERT_NE(g, nullptr);
    const std::pair<const char*, int> cases[] = {
        {"300", 255}, {"255", 255},           {"-5", 0}, {"abc", 0}, {"", 0},
        {" 42 ", 42}, {"99999999999999", 255}};
    for (const auto& [text, want] : cases) {
        g->setText(QString::fromLatin1(text));
        EXPECT_EQ(page_->ClampColourEdit(1), want) << text;
        EXPECT_EQ(g->text(), QString::number(want)) << text;
    }
    // Index 3 names no colour edit and returns -1.
    EXPECT_EQ(page_->ClampColourEdit(3), -1);
}

// The music item goes in at index 29 only when the custom-group combo holds exactly 30 items, and
// comes out only when it holds exactly 31.
TEST_F(LightPageTest, MusicItemGoesInAt29WithThirtyGroups) {
    auto* combo = qobject_cast<QComboBox*>(C("light_combo_custommodeSelect"));
    ASSERT_NE(combo, nullptr);
    combo->clear();
    for (int i = 0; i < 30; ++i)
        combo->addItem(QString::number(i));
    page_->AddMusicItem();
    ASSERT_EQ(combo->count(), 31);
    EXPECT_EQ(combo->itemData(29).toString(), QStringLiteral("light_mode_audiorecord_text"));
    page_->AddMusicItem();  // only from exactly 30
    EXPECT_EQ(combo->count(), 31);
    page_->RemoveMusicItem();
    ASSERT_EQ(combo->count(), 30);
    // Removal takes index 29 back out, so the item that sat at 29 before the insert is there
    // again.
    EXPECT_EQ(combo->itemText(29), QStringLiteral("29"));
    combo->addItem(QStringLiteral("x"));
    combo->addItem(QStringLiteral("y"));
    page_->RemoveMusicItem();  // 32 items: left alone
    EXPECT_EQ(combo->count(), 32);
}

// ShowAudioColors and ReadAudioColors round-trip an AudioLightInfo; ColorTypeFlags 1 checks the
// foreground box, so edit 0 shows FgColorR 200.
TEST_F(LightPageTest, MusicColoursShowAndReadBack) {
    auto* audioMode = qobject_cast<QComboBox*>(C("light_combo_audiomodeSelect"));
    for (int i = 0; i < 7; ++i)
        audioMode->addItem(QString::number(i));
    profile::AudioLightInfo a;
    a.AudioMode = 2;
    a.BkColorR = 10, a.BkColorG = 20, a.BkColorB = 30;
    a.FgColorR = 200, a.FgColorG = 100, a.FgColorB = 50;
    a.SevenColorFlags = 1;
    a.ColorTypeFlags = 1;
    page_->ShowAudioColors(a);
    EXPECT_EQ(page_->GetAudioEdit(0), QStringLiteral("200"));
    EXPECT_TRUE(ui::ControlChecked(C("audio_FgColor_check")));
    EXPECT_TRUE(ui::ControlChecked(C("deng_7audiocolor_check")));
    EXPECT_TRUE(Enabled("light_audiocolor_layout"));

    profile::AudioLightInfo back;
    // With false the read takes the colours from the edits as shown, so the result equals the
    // input.
    ASSERT_TRUE(page_->ReadAudioColors(false, back));
    EXPECT_EQ(back, a);

    // The user picks the background: the button's colour goes there.
    ui::SetControlChecked(C("audio_BkColor_check"), true);
    page_->SetAudioColor(0xFF010203);
    ASSERT_TRUE(page_->ReadAudioColors(true, back));
    EXPECT_EQ(back.ColorTypeFlags, 0);
    EXPECT_EQ(back.BkColorG, 2);
    EXPECT_EQ(back.FgColorR, 200);

    // Audio mode 3 disables both the music colour layout and its palette, which mode 2 had
    // enabled.
    a.AudioMode = 3;
    page_->ShowAudioColors(a);
    EXPECT_FALSE(Enabled("light_audiocolor_layout"));
    EXPECT_FALSE(Enabled("audiocolorpallet_layout"));
}

// With one music control deleted, ReadAudioColors fails, and both reading and showing log their
// own missing-control text, which DebugCapture collects.
TEST_F(LightPageTest, MissingMusicControlsStopWithTheErrorText) {
    delete C("audio_FgColor_check");
    platform::DebugCapture capture;
    profile::AudioLightInfo out;
    EXPECT_FALSE(page_->ReadAudioColors(false, out));
    page_->ShowAudioColors(out);
    EXPECT_TRUE(capture.Contains("GetAudioLightInfo control is NULL"));
    EXPECT_TRUE(capture.Contains(" SetAudioLightInfo control is NULL"));
}

// SetSelectColor from code keeps the exact value and notifies nothing; only mouse picks raise
// colorchanged, and only when the colour actually differs.
TEST_F(LightPageTest, PaletteNotifiesOnlyUserChanges) {
    auto* palette = qobject_cast<ui::CColorPaletteUI*>(C("deng_Color_Pallet"));
    ASSERT_NE(palette, nullptr);
    palette->SetSelectColor(0xFF123456);
    EXPECT_EQ(palette->GetSelectColor(), 0xFF123456u);  // exactly as set
    EXPECT_EQ(window_->Count(QStringLiteral("colorchanged")), 0);

    // Top-right corner of the area: full saturation and value of the hue.
    const QRect area = palette->AreaRect();
    // The top-right corner of the area is full saturation and full value, so alpha and the largest
    // channel are both 0xFF whatever the hue.
    uitest::Click(palette, QPoint(area.right(), area.top()));
    ASSERT_EQ(window_->Count(QStringLiteral("colorchanged"), QStringLiteral("deng_Color_Pallet")),
              1);
    const uint32_t picked = palette->GetSelectColor();
    EXPECT_EQ(picked >> 24, 0xFFu);
    EXPECT_EQ(std::max({picked >> 16 & 0xFF, picked >> 8 & 0xFF, picked & 0xFF}), 0xFFu);
    // The hue strip's top is red.
    uitest::Click(palette, QPoint(palette->StripRect().center().x(), 0));
    EXPECT_EQ(palette->GetSelectColor(), 0xFFFF0000u);
    EXPECT_EQ(window_->Count(QStringLiteral("colorchanged")), 2);
    // The same colour again is no change.
    uitest::Click(palette, QPoint(palette->StripRect().center().x(), 0));
    EXPECT_EQ(window_->Count(QStringLiteral("colorchanged")), 2);
}

// Pictures of the page for a person to look at, in both languages and at
// both scales: written only when QX70_SHOT_DIR names a folder.
TEST_F(LightPageTest, PicturesForReview) {
    // An empty or unset variable skips the test instead of failing it.
    const QByteArray dir = qgetenv("QX70_SHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QX70_SHOT_DIR not set";
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        ui::TextManager::Instance().LoadLanguage(QString::fromLatin1(language));
        ui::TextManager::Instance().ApplyTexts(window_.get());
        for (int dpi : {96, 144}) {
            window_->SetDPI(dpi);
            // The window is scaled with the DPI, so 780 by 300 at 96 becomes 1170 by 450 at 144.
            window_->resize(780 * dpi / 96, 300 * dpi / 96);
            for (int mode : {5, 29}) {
                page_->SelectMode(mode);
                uitest::ProcessPending();
                // Gives names such as light_lan_en_144_29.png, built from the first six characters
                // of the language file, the DPI and the mode.
                const QString file = QStringLiteral("%1/light_%2_%3_%4.png")
                                         .arg(QString::fromLocal8Bit(dir))
                                         .arg(QString::fromLatin1(language).left(6))
                                         .arg(dpi)
                                         .arg(mode);
                EXPECT_TRUE(window_->grab().save(file));
            }
        }
    }
}

// ---------------------------------------------------------------- routes

class LightRoutesTest : public LightPageTest {
  protected:
    // Adds a keyboard loaded from the source tree's resources with the profile "routes", and hooks
    // that send page events to that keyboard and this page.
    void SetUp() override {
        LightPageTest::SetUp();
        platform::SetProgramFolder(std::string(QX70_SOURCE_DIR) + "/resources/");
        keyboard_.SetDeviceFolder("keyboard");
        keyboard_.SetProfileName("routes");
        keyboard_.BindProfilePaths();
        keyboard_.LoadActiveProfile();
        hooks_ = std::make_unique<ui::LightingPageHooks>(
            [this] { return &keyboard_; }, [this](device::CVornelUSBDevice*) { return page_; });
    }
    // Builds a RouteEvent as the window would and returns whether the hooks handled it.
    bool Route(pages::Route route, const char* control, uintptr_t w = 0, int index = 0) {
        pages::RouteEvent e;
        e.route = route;
        e.control = control;
        e.wParam = w;
        e.index = index;
        return hooks_->Handle(e);
    }

    // Declared before keyboard_, so it is built before the keyboard loads its profile and
    // destroyed after it; hooks_ is declared last, so it is destroyed first.
    testing_support::ScopedUserFolders folders_;
    device::CVornelKeyboardDevice keyboard_;
    std::unique_ptr<ui::LightingPageHooks> hooks_;
};

// Picking swatch 5 while the colourful variant is on stores the swatch's RGB, clears MultiColor
// and unchecks the colourful box.
TEST_F(LightRoutesTest, SwatchClearsTheColourfulVariant) {
    ui::SetControlChecked(C("deng_7color_check"), true);
    ASSERT_TRUE(Route(pages::Route::LightSevenColour, "deng_7color_check", 1));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().MultiColor, 1);
    ASSERT_TRUE(Route(pages::Route::LightColourOption, "color_option_5", 0, 5));
    const profile::LightInfo l = keyboard_.Profile().GetLightInfo();
    EXPECT_EQ(l.MultiColor, 0);
    // Packs the stored bytes as 0xRRGGBB so they can be compared with the swatch colour once its
    // alpha is masked off.
    EXPECT_EQ((uint32_t{l.Red} << 16 | uint32_t{l.Green} << 8 | l.Blue),
              page_->GetSwatchColor(5) & 0xFFFFFFu);
    EXPECT_FALSE(ui::ControlChecked(C("deng_7color_check")));
}

// A routed edit reading "300" stores 255 in the profile and also rewrites the edit's text to 255.
TEST_F(LightRoutesTest, EditAboveAByteStoresAndShows255) {
    qobject_cast<QLineEdit*>(C("deng_edit_G"))->setText(QStringLiteral("300"));
    ASSERT_TRUE(Route(pages::Route::LightColourEdit, "deng_edit_G"));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().Green, 255);
    EXPECT_EQ(page_->GetEditG(), QStringLiteral("255"));
}

TEST_F(LightRoutesTest, ModeSlidersAndDirection) {
    // The combo route carries the mode in wParam; mode 17 is stored and its rules applied, which
    // disables brightness.
    ASSERT_TRUE(Route(pages::Route::LightMode, "light_combo_modeSelect", 17));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().SelectItem, 17);
    EXPECT_FALSE(Enabled("deng_light_layout"));
    ui::SetControlValue(C("deng_light_slider"), 2);
    ASSERT_TRUE(Route(pages::Route::LightBrightness, "deng_light_slider", 2));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().Light, 2);
    // The left direction check sent with 1 stores Fx 1, and the right one stores Fx 0.
    ASSERT_TRUE(Route(pages::Route::LightDirection, "deng_FXL_check", 1));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().Fx, 1);
    ASSERT_TRUE(Route(pages::Route::LightDirection, "deng_FXR_check", 1));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().Fx, 0);
    // A control this route does not know is left unhandled.
    EXPECT_FALSE(Route(pages::Route::LightMode, "light_combo_other", 1));
}

TEST_F(LightRoutesTest, MusicBackgroundOff) {
    profile::AudioLightInfo a;
    a.BkColorR = 5, a.BkColorG = 6, a.BkColorB = 7;
    keyboard_.SetAudioLight(a);
    ASSERT_TRUE(Route(pages::Route::MusicBackgroundOff, "Close_bkColor_btn"));
    EXPECT_EQ(keyboard_.Profile().GetAudioLightInfo().BkColorG, 0);
}

// Hooks whose device getter returns null handle nothing.
TEST_F(LightRoutesTest, NoDeviceNoChange) {
    ui::LightingPageHooks none(
        [] { return nullptr; },
        [](device::CVornelUSBDevice*) { return static_cast<QWidget*>(nullptr); });
    pages::RouteEvent e;
    e.route = pages::Route::LightMode;
    e.control = "light_combo_modeSelect";
    EXPECT_FALSE(none.Handle(e));
}

// ---------------------------------------------------------------- skin panel

class MainLike : public RecordingWindow {
  public:
    MainLike() : RecordingWindow(QStringLiteral("XML_MAIN")) {}
};

// Opens the skin panel from a main window whose ini points at a temporary file, then checks that
// colour, reset and custom image each reach the root control, and which of them reach the ini.
TEST(SkinPanel, ResetImageAndColourReachTheRoot) {
    uitest::UseProgramSkin();
    testing_support::TempDir dir;
    ui::CSkinFrame::SetIniPathForTest(dir.File("main.ini"));
    MainLike main;
    ASSERT_TRUE(main.Create(nullptr, QStringLiteral("main"), 1000, 640));
    main.show();
    ui::SkinBackground background(main);
    QWidget* skinbtn = main.FindControl(QStringLiteral("skinbtn"));
    ASSERT_NE(skinbtn, nullptr);

    QPointer<ui::CSkinFrame> panel = ui::CSkinFrame::Open(&main, skinbtn);
    ASSERT_TRUE(panel);
    // The panel opens with its top at the bottom edge of the skin button, in screen coordinates.
    const QPoint under = skinbtn->mapToGlobal(QPoint(skinbtn->width(), skinbtn->height()));
    EXPECT_EQ(panel->geometry().top(), under.y());

    auto clickNamed = [&](const char* name) {
        QWidget* w = panel->FindControl(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        uitest::Click(w);
    };
    clickNamed("skin_color");
    EXPECT_EQ(ui::ControlCurrentIndex(panel->FindControl(QStringLiteral("skin_tab"))), 1);
    clickNamed("skin_color_btn");
    QWidget* root = main.FindControl(QStringLiteral("root"));
    // Picking a colour gives the root that colour but writes nothing to the ini.
    EXPECT_EQ(ui::ControlBkColor(root).value_or(0), 0xFF2B3A67u);
    // A colour is not recorded.
    EXPECT_TRUE(testing_support::ReadAll(dir.File("main.ini")).empty());

    // Reset writes the image section with FLAGS=0 and the default image, sets the root's bkimage
    // to it and clears its colour to 0; value_or(1) makes a missing colour fail.
    clickNamed("skin_reset");
    const std::string ini = testing_support::ReadAll(dir.File("main.ini"));
    EXPECT_NE(ini.find("[SKINIMAGE]"), std::string::npos);
    EXPECT_NE(ini.find("FLAGS=0"), std::string::npos);
    EXPECT_NE(ini.find("IMAGE=common/background.png"), std::string::npos);
    EXPECT_EQ(root->property("bkimage").toString(), QStringLiteral("common/background.png"));
    EXPECT_EQ(ui::ControlBkColor(root).value_or(1), 0u);

    // A user's file path stays a path: no style sheet is ever built from it.
    const QString sheet = root->styleSheet();
    ui::CSkinFrame::SetFileChooser(
        [](QWidget*) { return QStringLiteral("/tmp/x'); } * { background: red; /*.png"); });
    clickNamed("skin_Custom");
    EXPECT_EQ(root->styleSheet(), sheet);
    EXPECT_EQ(root->property("bkimage").toString(),
              QStringLiteral("/tmp/x'); } * { background: red; /*.png"));
    // After a custom pick the panel closes itself; the QPointer turns null once it is deleted,
    // which must happen within a second.
    EXPECT_TRUE(uitest::ProcessUntil([&] { return panel.isNull(); }, 1000));  // closed and gone

    // Cancelling the dialog leaves the background alone.
    panel = ui::CSkinFrame::Open(&main, skinbtn);
    ui::CSkinFrame::SetFileChooser([](QWidget*) { return QString(); });
    clickNamed("skin_Custom");
    EXPECT_EQ(root->property("bkimage").toString(),
              QStringLiteral("/tmp/x'); } * { background: red; /*.png"));
    // Resets both static hooks so that later tests use the real chooser and the real ini path.
    ui::CSkinFrame::SetFileChooser({});
    ui::CSkinFrame::SetIniPathForTest({});
    uitest::ProcessPending();
}

// ---------------------------------------------------------------- picker

class PickerTest : public ::testing::Test {
  protected:
    // Points the picker's swatch file at a temporary file, with the resources copy given as the
    // second path.
    void SetUp() override {
        uitest::UseProgramSkin();
        ui::CColorSelectWnd::SetSwatchPathsForTest(
            dir_.File("color_option_info.config"),
            std::string(QX70_SOURCE_DIR) + "/resources/DefaultData/color_option_info.config");
    }
    // Clears the static answerer and swatch paths so no later test inherits them.
    void TearDown() override {
        ui::SetPickerAnswerer({});
        ui::CColorSelectWnd::SetSwatchPathsForTest({}, {});
    }
    std::string SwatchFile() {
        return testing_support::ReadAll(dir_.File("color_option_info.config"));
    }

    testing_support::TempDir dir_;
};

QWidget* Find(ui::CColorSelectWnd& w, const char* name) {
    QWidget* c = w.FindControl(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// SetEdit only changes the text; the picker reads and clamps its edits when LeaveEdit sends
// killfocus.
void SetEdit(ui::CColorSelectWnd& w, const char* name, const char* text) {
    qobject_cast<QLineEdit*>(Find(w, name))->setText(QString::fromLatin1(text));
}

void LeaveEdit(ui::CColorSelectWnd& w, const char* name) {
    w.SendNotify(Find(w, name), QStringLiteral("killfocus"));
}

// Traced: R 18 is 0x12, G 300 clamps to 0xFF and empty B becomes 0, giving 0xFF12FF00; then G 52
// is 0x34 and B -86 clamps to 0, giving 0xFF123400; finally B 86 is 0x56, giving 0xFF123456.
TEST_F(PickerTest, EditsAreClampedAndMakeTheColour) {
    uint32_t colour = 0xFF00FF00;
    ui::SetPickerAnswerer([](ui::CColorSelectWnd& w) {
        EXPECT_EQ(w.CurrentColour(), 0xFF00FF00u);
        EXPECT_FALSE(Find(w, "7color_layout")->isVisibleTo(w.Root()));
        SetEdit(w, "color_edit_r", "18");
        SetEdit(w, "color_edit_g", "300");
        SetEdit(w, "color_edit_b", "");
        LeaveEdit(w, "color_edit_g");
        EXPECT_EQ(ui::ControlText(Find(w, "color_edit_g")), QStringLiteral("255"));
        EXPECT_EQ(ui::ControlText(Find(w, "color_edit_b")), QStringLiteral("0"));
        EXPECT_EQ(w.CurrentColour(), 0xFF12FF00u);
        SetEdit(w, "color_edit_g", "52");
        SetEdit(w, "color_edit_b", "-86");  // below 0 is 0, never a wrapped byte
        LeaveEdit(w, "color_edit_b");
        EXPECT_EQ(w.CurrentColour(), 0xFF123400u);
        SetEdit(w, "color_edit_b", "86");
        LeaveEdit(w, "color_edit_b");
        EXPECT_EQ(w.CurrentColour(), 0xFF123456u);
        uitest::Click(Find(w, "okbtn"));
        return ui::kPickerResultOk;
    });
    // PickColour runs the answerer instead of waiting for a user; an OK result returns true and
    // writes the colour back.
    ASSERT_TRUE(ui::PickColour(nullptr, colour));
    EXPECT_EQ(colour, 0xFF123456u);
}

// UserIndex -1 means no user swatch is the target, so a palette pick writes no user data to the
// file.
TEST_F(PickerTest, PaletteFillsOnlyAUserSwatchTheUserPicked) {
    uint32_t colour = 0xFF0000FF;
    ui::SetPickerAnswerer([this](ui::CColorSelectWnd& w) {
        EXPECT_EQ(w.UserIndex(), -1);
        auto* palette = qobject_cast<ui::CColorPaletteUI*>(Find(w, "Pallet"));
        uitest::Click(palette, QPoint(palette->StripRect().center().x(), 0));
        EXPECT_EQ(w.CurrentColour(), 0xFFFF0000u);
        EXPECT_EQ(SwatchFile().find("\"UserData\" : \"1\""), std::string::npos);

        // An empty user swatch becomes the target of the next change.
        uitest::Click(Find(w, "collect_color_option_3"));
        EXPECT_EQ(w.UserIndex(), 3);
        SetEdit(w, "color_edit_r", "18");
        SetEdit(w, "color_edit_g", "52");
        SetEdit(w, "color_edit_b", "86");
        LeaveEdit(w, "color_edit_r");
        EXPECT_EQ(Find(w, "collect_color_option_3")->property("userdata").toString(),
                  QStringLiteral("1"));
        EXPECT_NE(SwatchFile().find("FF123456"), std::string::npos);
        return ui::kPickerResultClosed;
    });
    // Closing returns false and leaves the caller's colour untouched.
    EXPECT_FALSE(ui::PickColour(nullptr, colour));
    EXPECT_EQ(colour, 0xFF0000FFu);  // closed: unchanged

    // Reopened: the filled swatch is back, but not selected.
    ui::SetPickerAnswerer([](ui::CColorSelectWnd& w) {
        EXPECT_EQ(ui::ControlBkColor(Find(w, "collect_color_option_3")).value_or(0), 0xFF123456u);
        EXPECT_EQ(w.UserIndex(), -1);
        uitest::Click(Find(w, "collect_color_option_3"));
        EXPECT_EQ(w.CurrentColour(), 0xFF123456u);
        EXPECT_EQ(ui::ControlText(Find(w, "color_edit_b")), QStringLiteral("86"));
        return ui::kPickerResultClosed;
    });
    ui::PickColour(nullptr, colour);
}

// An unparsable swatch file is kept as .bak and replaced by one that records the fixed swatch
// picked last, here 7.
TEST_F(PickerTest, FixedSwatchIsRememberedAndUnreadableFileKept) {
    testing_support::WriteAll(dir_.File("color_option_info.config"), "{ not json");
    uint32_t colour = 0;
    ui::SetPickerAnswerer([](ui::CColorSelectWnd& w) {
        uitest::Click(Find(w, "color_option_7"));
        EXPECT_EQ(w.FixedIndex(), 7);
        EXPECT_EQ(w.CurrentColour(), ui::ControlBkColor(Find(w, "color_option_7")).value_or(1));
        return ui::kPickerResultClosed;
    });
    ui::PickColour(nullptr, colour);
    EXPECT_EQ(testing_support::ReadAll(dir_.File("color_option_info.config.bak")), "{ not json");
    EXPECT_NE(SwatchFile().find("\"palletDialogcoloroption_selectitem\" : 7"), std::string::npos);
}

// A close() from outside counts as the close button: PickColour returns false and the colour stays
// unchanged.
TEST_F(PickerTest, WindowManagerCloseIsTheCloseButton) {
    uint32_t colour = 0xFF010101;
    ui::SetPickerAnswerer([](ui::CColorSelectWnd& w) {
        w.show();
        w.close();  // as the window manager asks
        return ui::kPickerResultClosed;
    });
    EXPECT_FALSE(ui::PickColour(nullptr, colour));
    EXPECT_EQ(colour, 0xFF010101u);
}

}  // namespace
