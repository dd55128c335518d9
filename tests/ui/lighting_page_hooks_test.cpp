// Leaving a colour edit of the lighting page: an unchanged number changes
// nothing (the colourful variant stays, no send, no save); a changed one is
// that component and the single colour.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QLineEdit>

#include "device/keyboard_device.h"
#include "device/light_change.h"
#include "platform/paths.h"
#include "support/temp_dir.h"
#include "ui/framework/control_ops.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/lighting_page_hooks.h"
#include "ui_test_support.h"
#include "window_test_support.h"

namespace {

// Fixture with the lighting page alone, a keyboard on the profile "edits" and hooks; SetUp stores
// colour 0x102030 with the colourful variant on and shows it, so the edits read 16, 32 and 48.
class ColourEditTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::UseProgramSkin();
        window_ = std::make_unique<uitest::RecordingWindow>(
            QStringLiteral("XML\\CustomControlXML\\LightControl.xml"));
        ASSERT_TRUE(window_->Create(nullptr, QStringLiteral("light"), 780, 300));
        page_ = qobject_cast<ui::CLightControlUI*>(window_->Root());
        ASSERT_NE(page_, nullptr);
        page_->SetDeviceKind(1);
        platform::SetProgramFolder(std::string(QX70_SOURCE_DIR) + "/resources/");
        keyboard_.SetDeviceFolder("keyboard");
        keyboard_.SetProfileName("edits");
        keyboard_.BindProfilePaths();
        keyboard_.LoadActiveProfile();
        hooks_ = std::make_unique<ui::LightingPageHooks>(
            [this] { return &keyboard_; }, [this](device::CVornelUSBDevice*) { return page_; });
        device::ChangeLight(&keyboard_, {device::LightField::Colour, 0x102030});
        device::ChangeLight(&keyboard_, {device::LightField::MultiColour, 1});
        page_->ShowLightInfo(keyboard_.Profile().GetLightInfo());
    }
    // Routes the leaving of an edit, as the window does when the edit loses focus.
    bool Leave(const char* edit) {
        pages::RouteEvent e;
        e.route = pages::Route::LightColourEdit;
        e.control = edit;
        return hooks_->Handle(e);
    }
    // A save is detected by a change in the profile file's inode, so this works only when saving
    // replaces the file; stat failure gives 0, which the first test rules out.
    ino_t ProfileInode() const {
        struct stat st {};
        return ::stat(keyboard_.ProfileFile().c_str(), &st) == 0 ? st.st_ino : 0;
    }

    testing_support::ScopedUserFolders folders_;
    std::unique_ptr<uitest::RecordingWindow> window_;
    ui::CLightControlUI* page_ = nullptr;
    device::CVornelKeyboardDevice keyboard_;
    // Declared last, so it is destroyed first, before the keyboard and page that its lambdas
    // return.
    std::unique_ptr<ui::LightingPageHooks> hooks_;
};

TEST_F(ColourEditTest, LeavingAnUnchangedEditChangesNothing) {
    const ino_t saved = ProfileInode();
    ASSERT_NE(saved, 0u);
    for (const char* edit : {"deng_edit_R", "deng_edit_G", "deng_edit_B"})
        EXPECT_TRUE(Leave(edit)) << edit;
    const profile::LightInfo l = keyboard_.Profile().GetLightInfo();
    EXPECT_EQ(l.MultiColor, 1);
    EXPECT_EQ(l.Red, 0x10);
    EXPECT_EQ(l.Green, 0x20);
    EXPECT_EQ(l.Blue, 0x30);
    EXPECT_TRUE(ui::ControlChecked(window_->FindControl(QStringLiteral("deng_7color_check"))));
    EXPECT_EQ(ProfileInode(), saved) << "the profile was saved again";

    // The same number written another way is still no change; the edit
    // shows it plainly.
    ui::SetControlText(window_->FindControl(QStringLiteral("deng_edit_G")), QStringLiteral("032"));
    EXPECT_TRUE(Leave("deng_edit_G"));
    EXPECT_EQ(page_->GetEditG(), QStringLiteral("32"));
    EXPECT_EQ(keyboard_.Profile().GetLightInfo().MultiColor, 1);
    EXPECT_EQ(ProfileInode(), saved);
}

TEST_F(ColourEditTest, AChangedEditSetsItsComponentAndTheSingleColour) {
    const ino_t saved = ProfileInode();
    // Blue 7 differs from the stored 0x30, so only Blue changes, the colourful variant is cleared
    // and the file is replaced.
    ui::SetControlText(window_->FindControl(QStringLiteral("deng_edit_B")), QStringLiteral("7"));
    EXPECT_TRUE(Leave("deng_edit_B"));
    const profile::LightInfo l = keyboard_.Profile().GetLightInfo();
    EXPECT_EQ(l.Blue, 7);
    EXPECT_EQ(l.Red, 0x10);
    EXPECT_EQ(l.MultiColor, 0);
    EXPECT_NE(ProfileInode(), saved);
}

}  // namespace
