// The flows behind the profile bar: each button's question accepted and
// declined, the messages of refusals, the switch and reset with their
// order of device operations, and the number in a language text.
#include "device/profile_bar_flow.h"

#include <gtest/gtest.h>

#include <fstream>

#include "device/usb_device.h"
#include "platform/paths.h"
#include "profile/profile_list.h"
#include "support/temp_dir.h"

using device::ProfileBarFlow;
using profile::ProfileList;

namespace {

// The bar over a real list in a temporary folder.
class ListBar : public device::ProfileBarOps {
  public:
    // Loads the list from the temporary folder for device type 1, with the keyboard Json under the
    // source tree's default data as its default; the tests expect this list to hold just
    // "profile1". The edit text starts as the selected name, which is what refused renames are
    // expected to restore.
    explicit ListBar(const std::string& dir) {
        list.SetProfilePaths(dir,
                             std::string(QX70_SOURCE_DIR) + "/resources/DefaultData/keyboard.Json");
        list.SetDeviceType(1);
        list.LoadProfileList();
        edit = list.SelectedName();
    }
    int AddProfile() override { return list.AddProfile(); }
    int CopyProfile() override { return list.CopyProfile(); }
    int DeleteProfile() override { return list.DeleteProfile(); }
    int RenameProfile(const std::string& name) override { return list.RenameProfile(name); }
    // Records each (index, notify) pair before delegating, so a test can check that a switch
    // selected index 1 without notifying; direct calls on list skip this record.
    bool SelectProfile(int index, bool notify) override {
        selections.emplace_back(index, notify);
        return list.SelectProfile(index);
    }
    bool ExportProfile(const std::string& path) const override { return list.ExportProfile(path); }
    int ImportProfile(const std::string& path, const std::string& name) override {
        return list.ImportProfile(path, name);
    }
    // With resetWorks false the && skips the list's reset entirely, so a test gets a failed reset
    // while the profile file stays untouched.
    bool ResetProfile() override { return resetWorks && list.ResetProfile(); }
    // selectedOverride lets a test report a selection, such as -1, that the list itself would not
    // give.
    int GetSelectedIndex() const override {
        return selectedOverride ? *selectedOverride : list.GetSelectedIndex();
    }
    std::string GetCurrentProfileUUID() const override { return list.GetCurrentProfileUUID(); }
    std::string SelectedName() const override { return list.SelectedName(); }
    std::string GetNameEditText() const override { return edit; }
    // After each refused rename, the test expects this to have put "profile1" back into the edit.
    void ResetNameEdit() override { edit = list.SelectedName(); }
    bool IsProfileMenuShown() const override { return menu; }
    void ShowProfileMenu(bool show) override { menu = show; }

    ProfileList list;
    std::string edit;
    bool menu = true;
    bool resetWorks = true;
    std::optional<int> selectedOverride;
    // One pair per SelectProfile call made through this bar, in call order.
    std::vector<std::pair<int, bool>> selections;
};

// Stands in for the dialogs. Each Ask, Inform, InformText, save-as, layer and timer call appends a
// string to events, so tests compare the whole sequence. Ask returns answer, and an empty
// importPath or exportPath plays a cancelled file dialog.
class Shell : public device::ProfileBarShell {
  public:
    bool Ask(const std::string& id) override {
        events.push_back("ask " + id);
        return answer;
    }
    void Inform(const std::string& id) override { events.push_back("inform " + id); }
    void InformText(const std::string& text) override { events.push_back("text " + text); }
    std::string Translate(const std::string& id) const override {
        // Every id translates to itself except message_text_16, whose text has two %d and a %s, so
        // the switch test can show which mark takes the macro result.
        return id == "message_text_16" ? "%d macros %s lost, %d" : id;
    }
    std::string ChooseImportFile() override { return importPath; }
    std::string ChooseExportFile(const std::string& name) override {
        events.push_back("save as " + name);
        return exportPath;
    }
    void ShowLoadingLayer(bool show) override { events.push_back(show ? "layer on" : "layer off"); }
    void StartSwitchTimer() override { events.push_back("timer"); }
    void AfterReset(device::CVornelUSBDevice&) override { events.push_back("after reset"); }

    bool answer = true;
    std::string importPath, exportPath;
    std::vector<std::string> events;
};

// Records the device operations of a switch in order.
class RecordingDevice : public device::CVornelUSBDevice {
  public:
    // Each override appends its call to calls in order; the type goes to the base, and the reset
    // test uses 1 for a keyboard and 3 for a pad.
    explicit RecordingDevice(int type) : CVornelUSBDevice(type) {}
    // The load is logged with the device's profile name, so a test sees which UUID the flow set
    // before loading.
    int LoadActiveProfile() override { return Log("load " + GetProfileName()); }
    void ValidateMacroKeys() override { Log("validate"); }
    void RefreshPage() override { Log("refresh"); }
    // Only slot and value reach the log; a switch or a reset is expected to send "light 0 0".
    int SendLightRecord(int slot, int value, int, int, int) override {
        return Log("light " + std::to_string(slot) + " " + std::to_string(value));
    }
    void ApplyCustomGroup() override { Log("custom group"); }
    // Returns two references, so the SendMacros that follows logs "macros 2".
    std::vector<int> CollectMacroRefs() override {
        Log("collect");
        return {0, 2};
    }
    // macroResult decides what the flow reports: 700 becomes the translated message_text_16 with
    // the number in it, and -1 becomes message_text_7.
    int SendMacros(const std::vector<int>& list) override {
        Log("macros " + std::to_string(list.size()));
        return macroResult;
    }
    int SendStoredKeyAssignments(int base) override { return Log("keys " + std::to_string(base)); }

    // Returns 1 so the int-returning overrides can return their log call directly.
    int Log(const std::string& s) {
        calls.push_back(s);
        return 1;
    }
    int macroResult = 0;
    std::vector<std::string> calls;
};

// Members are built in declaration order: dir_ must exist before bar_ reads its path, and shell_
// must exist before flow_ takes it by reference.
class ProfileBarFlowTest : public ::testing::Test {
  protected:
    testing_support::TempDir dir_;
    ListBar bar_{dir_.Path()};
    Shell shell_;
    ProfileBarFlow flow_{shell_};
};

}  // namespace

TEST_F(ProfileBarFlowTest, EachButtonActsOnlyWhenItsQuestionIsConfirmed) {
    // Declined: each button asks its own question (27 for add, 32 for copy, 29 for delete), and
    // the list keeps its one profile.
    shell_.answer = false;
    flow_.Add(&bar_);
    flow_.Copy(&bar_);
    flow_.Delete(&bar_);
    EXPECT_EQ(bar_.list.Names(), std::vector<std::string>{"profile1"});
    EXPECT_EQ(shell_.events, (std::vector<std::string>{"ask message_text_27", "ask message_text_32",
                                                       "ask message_text_29"}));
    shell_.answer = true;
    shell_.events.clear();
    // Accepted: Add appends "profile2", and Copy appends a copy of the selected "profile1" named
    // "profile1 copy".
    flow_.Add(&bar_);
    flow_.Copy(&bar_);
    EXPECT_EQ(bar_.list.Names(),
              (std::vector<std::string>{"profile1", "profile2", "profile1 copy"}));
    // The new profile waits for the next start; the combo keeps its choice.
    EXPECT_EQ(bar_.list.SelectedName(), "profile1");
    // Deleting the selected "profile1" leaves profile2 and profile1 copy, with index 0 selected.
    // The next delete removes profile2, and the third is refused because one profile must remain.
    flow_.Delete(&bar_);
    EXPECT_EQ(bar_.list.Names(), (std::vector<std::string>{"profile2", "profile1 copy"}));
    EXPECT_EQ(bar_.list.GetSelectedIndex(), 0) << "deleting the first selects the new first";
    flow_.Delete(&bar_);
    flow_.Delete(&bar_);
    EXPECT_EQ(bar_.list.Names(), std::vector<std::string>{"profile1 copy"})
        << "the last profile stays";
    // Refusing the last delete shows no message: every event is still a question.
    for (const std::string& e : shell_.events)
        EXPECT_EQ(e.rfind("ask ", 0), 0u) << "nothing refused: " << e;
    // No bar (no current device): not even the question.
    shell_.events.clear();
    flow_.Add(nullptr);
    flow_.Rename(nullptr);
    flow_.Import(nullptr);
    EXPECT_TRUE(shell_.events.empty());
}

// Starting from the loaded profile, the loop adds kMaxProfiles - 1 more, after which the list is
// expected to hold 50. The next Add and Copy still ask first, then inform message_text_30 and
// leave the count at 50.
TEST_F(ProfileBarFlowTest, TheListLimitRefusesTheOneTooMany) {
    for (int i = 1; i < ProfileList::kMaxProfiles; ++i)
        flow_.Add(&bar_);
    ASSERT_EQ(bar_.list.Names().size(), 50u);
    shell_.events.clear();
    flow_.Add(&bar_);
    flow_.Copy(&bar_);
    EXPECT_EQ(bar_.list.Names().size(), 50u);
    EXPECT_EQ(shell_.events,
              (std::vector<std::string>{"ask message_text_27", "inform message_text_30",
                                        "ask message_text_32", "inform message_text_30"}));
}

TEST_F(ProfileBarFlowTest, RenameRefusalsNameTheirMessageAndPutTheNameBack) {
    flow_.Add(&bar_);
    struct Case {
        std::string name, message;
    };
    // Each refusal has its own message: an empty name gets 5_1; a space or a slash gets 37; the
    // 17-character "seventeen_chars_x" gets 36; and "PROFILE2", which differs from the existing
    // "profile2" only in case, gets 5. Every refusal puts the edit back to "profile1" and leaves
    // the list unchanged.
    for (const Case& c :
         {Case{"", "message_text_5_1"}, Case{"a b", "message_text_37"},
          Case{"x/y", "message_text_37"}, Case{"seventeen_chars_x", "message_text_36"},
          Case{"PROFILE2", "message_text_5"}}) {
        shell_.events.clear();
        bar_.edit = c.name;
        flow_.Rename(&bar_);
        EXPECT_EQ(shell_.events, std::vector<std::string>{"inform " + c.message}) << c.name;
        EXPECT_EQ(bar_.edit, "profile1") << c.name;
        EXPECT_EQ(bar_.list.Names()[0], "profile1");
    }
    shell_.events.clear();
    // Renaming the selected profile to its own name in another case is not refused as a duplicate,
    // and neither rename raises any event; "Game" then takes the first place.
    bar_.edit = "Profile1";
    flow_.Rename(&bar_);
    bar_.edit = "Game";
    flow_.Rename(&bar_);
    EXPECT_TRUE(shell_.events.empty());
    EXPECT_EQ(bar_.list.Names()[0], "Game");
}

TEST_F(ProfileBarFlowTest, ImportTwiceSuffixesTheSecondAndRefusesWhatIsNoProfile) {
    // Export proposes the selected name in the save-as dialog and writes to exportPath.
    const std::string game = dir_.Path() + "Game.json";
    shell_.exportPath = game;
    flow_.Export(&bar_);
    EXPECT_EQ(shell_.events, std::vector<std::string>{"save as profile1"});
    shell_.importPath = game;
    // The imported profile takes its name from the file name, "Game"; the second import of the
    // same file gets the suffix "(1)".
    flow_.Import(&bar_);
    flow_.Import(&bar_);
    EXPECT_EQ(bar_.list.Names(), (std::vector<std::string>{"profile1", "Game", "Game(1)"}));
    EXPECT_EQ(bar_.list.SelectedName(), "Game(1)") << "an import is selected";

    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir_.Path() + name) << text;
        return dir_.Path() + name;
    };
    shell_.events.clear();
    // Five inputs that are no profile: text that is not JSON, a JSON array, a profilename that is
    // a number, a file with no profileUUID, and a file that does not exist. Each gets the same
    // refusal.
    for (const std::string& path :
         {write("text.json", "not json"), write("array.json", "[1, 2]"),
          write("number.json", R"({"profilename": 5, "profileUUID": "x"})"),
          write("noid.json", R"({"profilename": "a"})"), dir_.Path() + "missing.json"}) {
        shell_.importPath = path;
        flow_.Import(&bar_);
    }
    EXPECT_EQ(shell_.events, std::vector<std::string>(5, "inform profile_import_refused"));
    shell_.events.clear();
    // The name again comes from the file, not from profilename "a". The stem "a_name_of_17_char"
    // has 17 characters, so it is refused with the rename's length message and the list stays at
    // three.
    shell_.importPath =
        write("a_name_of_17_char.json", R"({"profilename": "a", "profileUUID": "b"})");
    flow_.Import(&bar_);
    EXPECT_EQ(shell_.events, std::vector<std::string>{"inform message_text_36"});
    EXPECT_EQ(bar_.list.Names().size(), 3u);
    // A cancelled dialog does nothing.
    shell_.events.clear();
    shell_.importPath.clear();
    shell_.exportPath.clear();
    // A cancelled import raises nothing. A cancelled export still shows the save-as dialog, now
    // proposing the selected "Game(1)", and then stops.
    flow_.Import(&bar_);
    flow_.Export(&bar_);
    EXPECT_EQ(shell_.events, std::vector<std::string>{"save as Game(1)"});
}

TEST_F(ProfileBarFlowTest, AnImportedProfileIsWhatTheDeviceSwitchesTo) {
    const std::string game = dir_.Path() + "Game.json";
    shell_.exportPath = game;
    flow_.Export(&bar_);
    shell_.events.clear();
    const std::string first = bar_.list.GetCurrentProfileUUID();
    shell_.importPath = game;
    flow_.Import(&bar_);
    // The same road as a choice in the combo: the layer, then the timer.
    EXPECT_EQ(shell_.events, (std::vector<std::string>{"layer on", "timer"}));
    RecordingDevice keyboard(1);
    // The device starts on the first profile's UUID, so the checks below show that the switch
    // replaced it with the imported one.
    keyboard.SetProfileName(first);
    flow_.SwitchProfile(&keyboard, &bar_);
    ASSERT_EQ(bar_.list.SelectedName(), "Game");
    EXPECT_EQ(keyboard.GetProfileName(), bar_.list.GetCurrentProfileUUID());
    EXPECT_NE(keyboard.GetProfileName(), first);
    EXPECT_EQ(keyboard.calls.front(), "load " + bar_.list.GetCurrentProfileUUID());
    EXPECT_EQ(keyboard.calls.back(), "keys 0") << "the device is sent the whole profile";
    // The switch selected index 1, the imported profile, without notifying.
    EXPECT_EQ(bar_.selections, (std::vector<std::pair<int, bool>>{{1, false}}));
    // A refused import switches nothing.
    shell_.events.clear();
    shell_.importPath = dir_.Path() + "missing.json";
    flow_.Import(&bar_);
    EXPECT_EQ(shell_.events, std::vector<std::string>{"inform profile_import_refused"});
}

TEST_F(ProfileBarFlowTest, SwitchLoadsTheSelectionAndSendsItInOrder) {
    // Add asks message_text_27 and appends "profile2". Selecting index 1 directly on the list is
    // not recorded in selections.
    flow_.Add(&bar_);
    bar_.list.SelectProfile(1);
    RecordingDevice keyboard(1);
    keyboard.macroResult = 700;
    // OnProfileChosen shows the layer and starts the timer; here the timer's work is done by
    // calling SwitchProfile directly.
    flow_.OnProfileChosen();
    flow_.SwitchProfile(&keyboard, &bar_);
    const std::string uuid = bar_.list.GetCurrentProfileUUID();
    // The switch runs in this order: load the selected UUID, validate, refresh, send light slot 0,
    // collect the macro references, send the two macros, then send the stored keys from base 0.
    EXPECT_EQ(keyboard.calls,
              (std::vector<std::string>{"load " + uuid, "validate", "refresh", "light 0 0",
                                        "collect", "macros 2", "keys 0"}));
    EXPECT_EQ(bar_.selections, (std::vector<std::pair<int, bool>>{{1, false}}));
    // Only the first "%d" takes the number; "%s" stays text.
    EXPECT_EQ(shell_.events,
              (std::vector<std::string>{"ask message_text_27", "layer on", "timer",
                                        "text 700 macros %s lost, %d", "layer off"}));
    shell_.events.clear();
    // A negative macro result informs message_text_7 instead of a number text, and the layer is
    // still hidden afterwards.
    keyboard.macroResult = -1;
    flow_.SwitchProfile(&keyboard, &bar_);
    EXPECT_EQ(shell_.events, (std::vector<std::string>{"inform message_text_7", "layer off"}));
}

// A null device, a selection of -1 and a null bar each end the switch at once with the layer
// hidden. That gives one "layer off" apiece, no device call and no selection.
TEST_F(ProfileBarFlowTest, NoDeviceOrNoSelectionHidesTheLayerAndSwitchesNothing) {
    RecordingDevice keyboard(1);
    flow_.SwitchProfile(nullptr, &bar_);
    bar_.selectedOverride = -1;
    flow_.SwitchProfile(&keyboard, &bar_);
    flow_.SwitchProfile(&keyboard, nullptr);
    EXPECT_TRUE(keyboard.calls.empty());
    EXPECT_TRUE(bar_.selections.empty());
    EXPECT_EQ(shell_.events, std::vector<std::string>(3, "layer off"));
}

TEST_F(ProfileBarFlowTest, ResetAsksRestoresAndSendsOnlyWhenTheFileWasReset) {
    RecordingDevice keyboard(1);
    shell_.answer = false;
    // Declined: the layer goes on before the question and off after it, and the device is not
    // touched.
    flow_.Reset(&keyboard, &bar_);
    EXPECT_EQ(shell_.events,
              (std::vector<std::string>{"layer on", "ask message_text_22", "layer off"}));
    EXPECT_TRUE(keyboard.calls.empty());

    shell_.answer = true;
    shell_.events.clear();
    bar_.resetWorks = false;
    // A failed reset hides the layer before informing profile_reset_failed.
    flow_.Reset(&keyboard, &bar_);
    EXPECT_TRUE(keyboard.calls.empty()) << "nothing is downloaded after a failed reset";
    EXPECT_EQ(shell_.events,
              (std::vector<std::string>{"layer on", "ask message_text_22", "layer off",
                                        "inform profile_reset_failed"}));

    bar_.resetWorks = true;
    shell_.events.clear();
    flow_.Reset(&keyboard, &bar_);
    // A reset sends load, refresh, light 0 0, the custom group, macros and keys, in that order.
    // Unlike a switch it has no validate and adds the custom group, and the shell's AfterReset
    // comes last.
    EXPECT_EQ(keyboard.calls,
              (std::vector<std::string>{"load " + keyboard.GetProfileName(), "refresh", "light 0 0",
                                        "custom group", "collect", "macros 2", "keys 0"}));
    EXPECT_EQ(shell_.events.back(), "after reset");
    // A mouse pad has no macros or keys to send.
    RecordingDevice pad(3);
    // Type 3 stops after the custom group; its profile name was never set, hence the bare "load ".
    flow_.Reset(&pad, &bar_);
    EXPECT_EQ(pad.calls,
              (std::vector<std::string>{"load ", "refresh", "light 0 0", "custom group"}));
}

TEST(ProfileBarFlowText, OnlyTheFirstNumberMarkIsReplaced) {
    // WithNumber replaces only the first "%d" and leaves every other mark (%s, %n, %%, a second
    // %d) as text. With no %d, or with an empty text, the input comes back unchanged.
    EXPECT_EQ(ProfileBarFlow::WithNumber("%d of %d", 3), "3 of %d");
    EXPECT_EQ(ProfileBarFlow::WithNumber("no mark", 3), "no mark");
    EXPECT_EQ(ProfileBarFlow::WithNumber("%s %n %d%%", -1), "%s %n -1%%");
    EXPECT_EQ(ProfileBarFlow::WithNumber("", 1), "");
}
