// The profile bar in the real window against the simulated keyboard: the
// start-up fill, the buttons through the message window, the combo's switch
// with the loading layer and timer, the file dialogs, reset, and the list
// write that fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <fstream>

#include "device/device_classes.h"
#include "device/light_change.h"
#include "platform/paths.h"
#include "profile/json_file_store.h"
#include "ui/framework/control_ops.h"
#include "ui/pages/device_profile_ui.h"
#include "ui/pages/profile_bar_page.h"
#include "ui_test_support.h"
#include "window_test_support.h"

using uitest::ProcessUntil;
using uitest::WindowWorld;

namespace {

// Test double for the bar's file dialogs. Both methods return whatever QString path_ points at
// when they are called, so a test can set the fixture's dialogPath after the dialogs are
// installed. SaveProfile also keeps the name it was offered in suggested.
class AnsweredDialogs : public ui::ProfileFileDialogs {
  public:
    explicit AnsweredDialogs(QString* path) : path_(path) {}
    QString OpenProfile(QWidget*, const QString&) override { return *path_; }
    QString SaveProfile(QWidget*, const QString&, const QString& name) override {
        suggested = name;
        return *path_;
    }
    QString suggested;

  private:
    QString* path_;
};

// Each test gets a started window with the simulated keyboard, a message window that records
// instead of showing, the answered file dialogs, and the profile bar of the first row's page. The
// program folder is swapped for the source tree's resources and put back in TearDown.
class ProfileBarWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // New profiles are made from the real default data.
        oldProgramFolder_ = platform::ProgramFolder();
        platform::SetProgramFolder(std::string(QX70_SOURCE_DIR) + "/resources/");
        ASSERT_TRUE(world_.StartWithKeyboard());
        // Each message is logged as "id " or "text " plus its text. The hook returns the test's
        // answer only when buttons is 1 and returns 1 otherwise, so setting answer to 0 turns down
        // just those messages.
        wnd().SetMessageWindow(
            [this](QWidget*, const QString&, const QString& text, int, bool isId, int buttons) {
                messages.push_back((isId ? "id " : "text ") + text.toStdString());
                return buttons == 1 ? answer : 1;
            });
        wnd().ProfileBars().SetFileDialogs(std::make_unique<AnsweredDialogs>(&dialogPath));
        // The bar is looked up by object name inside the page of row 0, so a missing control stops
        // the test here rather than later on a null bar_.
        bar_ = qobject_cast<ui::CDeviceProfileUI*>(
            ui::FindSubControlByName(wnd().PageOfRow(0), QStringLiteral("DeviceProfileItem")));
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override { platform::SetProgramFolder(oldProgramFolder_); }
    ui::CMainWnd& wnd() { return world_.Window(); }
    device::CVornelKeyboardDevice& keyboard() { return world_.Keyboard(); }
    QAbstractButton* Button(const char* name) {
        return qobject_cast<QAbstractButton*>(world_.KeyboardPageControl(name));
    }
    // Keeps the list path up to and including its last slash, so "/a/b/list.json" gives "/a/b/". A
    // path with no slash gives an empty string, because rfind's npos plus one wraps to 0.
    std::string Folder() const {
        return bar_->List().ListPath().substr(0, bar_->List().ListPath().rfind('/') + 1);
    }
    QStringList ComboItems() {
        QStringList items;
        for (int i = 0; i < bar_->Combo()->count(); ++i)
            items << bar_->Combo()->itemText(i);
        return items;
    }
    // Reads the keyboard's settings region from the simulated devices. It returns 0xEE when the
    // region is missing or shorter than i + 1 bytes, so an absent byte never compares equal to 0
    // or 1.
    uint8_t SettingsByte(size_t i) {
        auto region = world_.Devices().ReadRegion("keyboard", "settings");
        return region && region->size() > i ? (*region)[i] : 0xEE;
    }

    std::string oldProgramFolder_;
    WindowWorld world_;
    ui::CDeviceProfileUI* bar_ = nullptr;
    std::vector<std::string> messages;
    int answer = 1;
    QString dialogPath;
};

}  // namespace

TEST_F(ProfileBarWindow, StartFillsTheBarAndTheDeviceStartsOnItsSelection) {
    EXPECT_EQ(ComboItems(), QStringList{QStringLiteral("profile1")});
    EXPECT_EQ(bar_->Combo()->itemData(0, Qt::ToolTipRole).toString(), QStringLiteral("profile1"));
    EXPECT_EQ(bar_->Combo()->itemData(0).toString(), QStringLiteral("profile1"));
    EXPECT_EQ(bar_->GetNameEditText(), "profile1");
    // The keyboard's current profile name equals the bar's selected UUID, so the device was
    // switched to the selection at start-up.
    EXPECT_EQ(keyboard().GetProfileName(), bar_->GetCurrentProfileUUID());
    EXPECT_EQ(bar_->GetDeviceType(), 1);
    EXPECT_TRUE(bar_->TabOption(1)->isChecked()) << "the first tab is selected";
    EXPECT_FALSE(bar_->TabOption(5)->isVisible());
    EXPECT_FALSE(bar_->TabOption(9)->isVisible());
    EXPECT_TRUE(bar_->TabOption(4)->isVisible());
}

TEST_F(ProfileBarWindow, ButtonsAskAndTheComboMirrorsTheList) {
    // With answer 0 the add prompt is declined: its message is logged once and the combo keeps its
    // single item.
    answer = 0;
    uitest::Click(Button("device_add_btn"));
    EXPECT_EQ(messages, std::vector<std::string>{"id message_text_27"});
    EXPECT_EQ(ComboItems().size(), 1);
    answer = 1;
    uitest::Click(Button("device_add_btn"));
    uitest::Click(Button("device_copy_btn"));
    // Add appends the next numbered name and copy appends the current profile's name plus " copy",
    // while the selection stays on the first item.
    EXPECT_EQ(ComboItems(), (QStringList{"profile1", "profile2", "profile1 copy"}));
    EXPECT_EQ(bar_->Combo()->currentIndex(), 0);

    // The spread button folds the menu; its name is compared with case.
    ASSERT_TRUE(bar_->IsProfileMenuShown());
    uitest::Click(Button("profile_fun_spread_btn"));
    EXPECT_FALSE(bar_->IsProfileMenuShown());
    uitest::Click(Button("profile_fun_spread_btn"));
    EXPECT_TRUE(bar_->IsProfileMenuShown());

    // Deleting the first selects the new first and switches the device.
    messages.clear();
    // answer is still 1 here, so the delete prompt is accepted and its message is the only one
    // logged.
    uitest::Click(Button("device_sub_btn"));
    EXPECT_EQ(ComboItems(), (QStringList{"profile2", "profile1 copy"}));
    EXPECT_EQ(bar_->Combo()->currentIndex(), 0);
    ASSERT_TRUE(ProcessUntil(
        [&] { return keyboard().GetProfileName() == bar_->GetCurrentProfileUUID(); }, 3000));
    EXPECT_EQ(messages, std::vector<std::string>{"id message_text_29"});
}

TEST_F(ProfileBarWindow, ChoosingAProfileShowsTheLayerAndSendsItsRecord) {
    uitest::Click(Button("device_add_btn"));
    // The second profile's file is edited on disk before it is chosen, so bytes 21 and 22 can only
    // reach 1 if the switch sends that file's record. The ASSERT_NE rules out byte 22 already
    // holding 1.
    const std::string file = bar_->GetProfileFilePath(1);
    Json::Value doc = profile::JsonFileStore().ParseJsonFile(file);
    doc["Device"][0]["SystemStages"]["PollingRate"] = 1;
    doc["Device"][0]["SystemStages"]["WinFlag"] = 1;
    ASSERT_TRUE(profile::JsonFileStore().WriteJsonFile(file, doc));
    ASSERT_NE(SettingsByte(22), 1);

    QWidget* layer = wnd().FindControl(QStringLiteral("Loading_Layout"));
    ASSERT_NE(layer, nullptr);
    bar_->Combo()->setFocus();
    // A person's choice: the layer is up before any transfer starts.
    wnd().SendNotify(bar_->Combo(), QStringLiteral("itemselect"), 1);
    bar_->Combo()->setCurrentIndex(1);
    // The layer is up right after the selection, before any event is processed, and must be hidden
    // again within the wait.
    EXPECT_FALSE(layer->isHidden());
    ASSERT_TRUE(ProcessUntil([&] { return layer->isHidden(); }, 3000));
    EXPECT_EQ(keyboard().GetProfileName(), bar_->List().GetCurrentProfileUUID());
    EXPECT_EQ(SettingsByte(22), 1);
    EXPECT_EQ(SettingsByte(21), 1);
    EXPECT_EQ(bar_->GetNameEditText(), "profile2");
}

TEST_F(ProfileBarWindow, ExportAndImportGoThroughTheDialogs) {
    // The dialogs hand back the same path for export and both imports, so the exported file is
    // imported twice and the second import gets the "(1)" suffix.
    dialogPath = QString::fromStdString(Folder()) + QStringLiteral("Game.json");
    uitest::Click(Button("device_export_btn"));
    std::ifstream in(dialogPath.toStdString());
    ASSERT_TRUE(in.good());
    uitest::Click(Button("device_import_btn"));
    uitest::Click(Button("device_import_btn"));
    EXPECT_EQ(ComboItems(), (QStringList{"profile1", "Game", "Game(1)"}));
    EXPECT_EQ(bar_->Combo()->currentIndex(), 2);
    EXPECT_TRUE(messages.empty());
    // The keyboard switches to the imported profile, so an edit lands in the
    // profile the bar shows.
    ASSERT_TRUE(ProcessUntil(
        [&] { return keyboard().GetProfileName() == bar_->GetCurrentProfileUUID(); }, 3000));
    EXPECT_TRUE(wnd().FindControl(QStringLiteral("Loading_Layout"))->isHidden());
    const std::string first = bar_->GetProfileFilePath(0);
    const std::string imported = bar_->GetProfileFilePath(2);
    auto brightnessIn = [](const std::string& file) {
        return profile::JsonFileStore().ParseJsonFile(file)["Device"][0]["LightInfo"]["Light"];
    };
    const Json::Value before = brightnessIn(first);
    // Picks a level that differs from the live one (2 when it is 1, else 1), so the checks below
    // see a real change.
    const int level = keyboard().LiveLight().Light == 1 ? 2 : 1;
    device::ChangeLight(&keyboard(), {device::LightField::Brightness, level});
    // Only the imported profile's file takes the new brightness; the first profile's file keeps
    // its old value.
    EXPECT_EQ(brightnessIn(imported).asInt(), level);
    EXPECT_EQ(brightnessIn(first), before);
    EXPECT_EQ(SettingsByte(2), level) << "the keyboard has it as well";
}

TEST_F(ProfileBarWindow, ResetRestoresTheDefaultsAndLocksTheKeyButtons) {
    const std::string file = bar_->GetProfileFilePath(0);
    Json::Value doc = profile::JsonFileStore().ParseJsonFile(file);
    // PollingRate is set to 2 in the file so a declined reset can be told apart from an accepted
    // one, which puts it back to 0.
    doc["Device"][0]["SystemStages"]["PollingRate"] = 2;
    ASSERT_TRUE(profile::JsonFileStore().WriteJsonFile(file, doc));
    answer = 0;
    uitest::Click(Button("device_reset_btn"));
    EXPECT_EQ(
        profile::JsonFileStore().ParseJsonFile(file)["Device"][0]["SystemStages"]["PollingRate"],
        2);
    EXPECT_TRUE(wnd().FindControl(QStringLiteral("Loading_Layout"))->isHidden());
    answer = 1;
    uitest::Click(Button("device_reset_btn"));
    const Json::Value reset = profile::JsonFileStore().ParseJsonFile(file);
    EXPECT_EQ(reset["Device"][0]["SystemStages"]["PollingRate"].asInt(), 0);
    EXPECT_EQ(reset["profilename"].asString(), "profile1");
    // The reset keeps the profile's name and UUID while its settings return to the defaults.
    EXPECT_EQ(reset["profileUUID"].asString(), bar_->GetCurrentProfileUUID());
    EXPECT_EQ(SettingsByte(22), 0);
    EXPECT_TRUE(wnd().KeyEditFlag());
    EXPECT_TRUE(wnd().FindControl(QStringLiteral("Loading_Layout"))->isHidden());
}

TEST_F(ProfileBarWindow, AListThatCannotBeWrittenIsSaidAndTheComboFollowsTheDisk) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop root";
    const std::string folder = Folder();
    // Mode 0500 takes write permission off the list's folder for the owner, so the add cannot
    // write the list.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    uitest::Click(Button("device_add_btn"));
    // Write permission is given back right after the click and before any check, so a failing
    // expectation does not leave the folder read-only.
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"id message_text_27", "id profile_list_write_failed"}));
    // The combo still shows only profile1 because it follows the list that reached the disk, not
    // the add that failed.
    EXPECT_EQ(ComboItems(), QStringList{QStringLiteral("profile1")});
}
