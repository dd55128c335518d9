/*
 * Drives profile::ProfileList against a scratch folder and checks the files it leaves there, along
 * with the identifier helpers. ListFixture writes a template profile, points a list at the folder
 * and sets a device type. Tests call LoadProfileList before any other list operation, then compare
 * the list's answers with what Parse reads back from disk. ExpectInvariants is the shared
 * cross-check between the list file, the profile files in the folder and Names(). A second
 * ProfileList opened on the same folder shows what survives a reload.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <regex>
#include <set>

#include "platform/file_io.h"
#include "platform/text.h"
#include "profile/identifiers.h"
#include "profile/json_file_store.h"
#include "profile/profile_data.h"
#include "profile/profile_list.h"
#include "support/temp_dir.h"

using profile::ProfileList;
using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

namespace {

// Reads a file back through the store's own JSON parser, so checks see what is on disk rather than
// what the list holds in memory.
Json::Value Parse(const std::string& path) {
    return profile::JsonFileStore().ParseJsonFile(path);
}

// One scratch folder with a template and one list bound to it; the list reads nothing until a test
// calls LoadProfileList.
struct ListFixture {
    TempDir dir;
    ProfileList list;
    explicit ListFixture(int deviceType = 1) {
        // The template has one device whose LightInfo.SelectItem is 1 and whose custom EQ name
        // list is empty, with a blank name and identifier; tests look for that 1 to tell template
        // content from edited content.
        WriteAll(dir.File("template.Json"),
                 R"({"Device":[{"LightInfo":{"SelectItem":1},"CustomEQNameInfo":[]}],
                     "profilename":"","profileUUID":""})");
        list.SetProfilePaths(dir.Path(), dir.File("template.Json"));
        // Defaults to 1; the headset test passes kHeadsetDeviceType instead.
        list.SetDeviceType(deviceType);
    }
    // Returns full paths of the profile files in the folder, sorted so ExpectInvariants can
    // compare them with the sorted paths taken from the list.
    std::vector<std::string> ProfileFiles() const {
        std::vector<std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = e.path().filename().string();
            // The suffix test is case-sensitive on ".Json" and needs at least one character before
            // it; the template is left out because it is not a profile.
            if (name.size() > 5 && name.substr(name.size() - 5) == ".Json" &&
                name != "template.Json") {
                files.push_back(dir.Path() + name);
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    // The list file and the folder agree: unique names, a file per entry,
    // no other profile file, selection in range, at most 50 entries.
    void ExpectInvariants() const {
        // The ASSERTs below leave this helper early when the entry count is out of range, skipping
        // the per-entry checks.
        const Json::Value doc = Parse(list.ListPath());
        const Json::Value& entries = doc["profilelist"];
        ASSERT_LE(entries.size(), 50u);
        ASSERT_GE(entries.size(), 1u);
        std::vector<std::string> paths;
        for (Json::ArrayIndex i = 0; i < entries.size(); ++i) {
            // Names are compared pairwise and without regard to case, so "Game" and "game" count
            // as a duplicate.
            for (Json::ArrayIndex j = 0; j < i; ++j) {
                EXPECT_FALSE(platform::EqualsNoCase(entries[i]["profilename"].asString(),
                                                    entries[j]["profilename"].asString()));
            }
            // Each entry's file is named by its profileUUID plus ".Json", and that file must carry
            // the same identifier and name as the entry.
            const std::string path = dir.Path() + entries[i]["profileUUID"].asString() + ".Json";
            EXPECT_EQ(Parse(path)["profileUUID"].asString(), entries[i]["profileUUID"].asString());
            EXPECT_EQ(Parse(path)["profilename"], entries[i]["profilename"]);
            paths.push_back(path);
        }
        std::sort(paths.begin(), paths.end());
        // Equal sorted lists mean no entry lacks a file and no profile file is left without an
        // entry.
        EXPECT_EQ(paths, ProfileFiles());
        EXPECT_GE(doc["profileselect"].asInt(), 0);
        EXPECT_LT(doc["profileselect"].asInt(), static_cast<int>(entries.size()));
        EXPECT_EQ(list.Names().size(), entries.size());
    }
};

}  // namespace

// The 2000 identifiers are drawn back to back, so any repeat within one time stamp shows up as a
// failed insert.
TEST(ProfileIdentifiers, KeepTheTimeStampFormatAndNeverRepeat) {
    std::set<std::string> seen;
    // Four digits, then five two-digit groups and a three-digit group, joined by underscores, as
    // in 2024_05_01_13_45_09_123.
    const std::regex format(R"(\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d\d\d)");
    for (int i = 0; i < 2000; ++i) {
        const std::string id = profile::MakeTimestampId();
        EXPECT_TRUE(std::regex_match(id, format)) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
    EXPECT_TRUE(profile::IsPlainIdentifier("2024_05_01_13_45_09_123"));
    EXPECT_TRUE(profile::IsPlainIdentifier("{8F3A-11}"));
    // Rejected cases: empty, dots, forward and back slashes, a space and a control character. The
    // accepted examples show that braces and hyphens pass.
    for (const char* bad : {"", "..", "a/b", "a.b", "..\\x", "a b", "\x01"}) {
        EXPECT_FALSE(profile::IsPlainIdentifier(bad)) << bad;
    }
}

// With no list file, the first load creates profile1 from the template, selects it and writes its
// file.
TEST(ProfileList, FirstRunCreatesProfile1WithItsFile) {
    ListFixture f;
    ASSERT_TRUE(f.list.LoadProfileList());
    EXPECT_EQ(f.list.Names(), std::vector<std::string>{"profile1"});
    EXPECT_EQ(f.list.GetSelectedIndex(), 0);
    const Json::Value doc = Parse(f.list.GetCurrentProfilePath());
    EXPECT_EQ(doc["profilename"].asString(), "profile1");
    EXPECT_EQ(doc["Device"][0]["LightInfo"]["SelectItem"].asInt(), 1);
    const Json::Value entry = Parse(f.list.ListPath())["profilelist"][0];
    // The link fields are checked under the keys as the list file spells them.
    EXPECT_EQ(entry["profileislink"].asInt(), 0);
    EXPECT_EQ(entry["profilelinkmame"].asString(), "");
    f.ExpectInvariants();
}

TEST(ProfileList, NamingRulesOfAddCopyAndImport) {
    ListFixture f;
    f.list.LoadProfileList();
    EXPECT_EQ(f.list.AddProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.AddProfile(), ProfileList::kDone);
    // Each add takes the next profileN name.
    EXPECT_EQ(f.list.Names(), (std::vector<std::string>{"profile1", "profile2", "profile3"}));
    // The new profile is remembered as the selection for the next load only.
    EXPECT_EQ(f.list.GetSelectedIndex(), 0);
    EXPECT_EQ(Parse(f.list.ListPath())["profileselect"].asInt(), 2);
    f.list.SelectProfile(1);
    // Deleting profile2 frees its number, so the next add reuses "profile2" and does not make
    // profile4.
    EXPECT_EQ(f.list.DeleteProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.AddProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.Names().back(), "profile2");

    f.list.SelectProfile(0);
    ASSERT_EQ(f.list.RenameProfile("Game"), ProfileList::kDone);
    // Copy names grow by " copy", where AddProfile uses a number.
    EXPECT_EQ(f.list.CopyProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.CopyProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.Names().back(), "Game copy copy");

    WriteAll(f.dir.File("import/Game.json"), "");
    std::filesystem::create_directories(f.dir.File("import"));
    // The file's own "x" and "y" are not what the entry ends up with: the entry takes the name
    // passed in, and ExpectInvariants later checks that each file's identifier matches its entry.
    // The Device data is kept.
    WriteAll(f.dir.File("import/Game.json"),
             R"({"profilename":"x","profileUUID":"y","Device":[{"LightInfo":{"Red":9}}]})");
    EXPECT_EQ(f.list.ImportProfile(f.dir.File("import/Game.json"), "Game"), ProfileList::kDone);
    EXPECT_EQ(f.list.Names().back(), "Game(1)");
    EXPECT_EQ(f.list.ImportProfile(f.dir.File("import/Game.json"), "Game"), ProfileList::kDone);
    EXPECT_EQ(f.list.Names().back(), "Game(1)(2)");
    // Unlike AddProfile, an import moves the selection to the new profile at once.
    EXPECT_EQ(f.list.SelectedName(), "Game(1)(2)");
    EXPECT_EQ(Parse(f.list.GetCurrentProfilePath())["Device"][0]["LightInfo"]["Red"].asInt(), 9);
    // Seventeen characters exceed the name limit.
    EXPECT_EQ(f.list.ImportProfile(f.dir.File("import/Game.json"), "ABCDEFGHIJKLMNOPQ"),
              ProfileList::kNameTooLong);
    WriteAll(f.dir.File("import/bad.json"), R"({"profilename":"x"})");
    // A file that holds only a profilename is not accepted as a profile.
    EXPECT_EQ(f.list.ImportProfile(f.dir.File("import/bad.json"), "bad"),
              ProfileList::kNotAProfile);
    f.ExpectInvariants();
}

TEST(ProfileList, RenameAndDeleteRules) {
    ListFixture f;
    f.list.LoadProfileList();
    f.list.AddProfile();
    f.list.AddProfile();
    f.list.SelectProfile(1);
    // Renaming a profile to its current name is not a clash.
    EXPECT_EQ(f.list.RenameProfile("profile2"), ProfileList::kDone);  // its own name
    // The clash test ignores case, so "PROFILE1" matches "profile1".
    EXPECT_EQ(f.list.RenameProfile("PROFILE1"), ProfileList::kNameTaken);
    EXPECT_EQ(f.list.RenameProfile("\t"), ProfileList::kNameBlank);
    // CheckRenameText returns a message key for a refused text and an empty string for an accepted
    // one. A space, an empty text and ten CJK characters are refused; four CJK characters are
    // accepted.
    EXPECT_EQ(ProfileList::CheckRenameText("my game"), "message_text_37");
    EXPECT_EQ(ProfileList::CheckRenameText(""), "message_text_5_1");
    EXPECT_EQ(ProfileList::CheckRenameText("中文名字很长很长很长"), "message_text_36");
    EXPECT_EQ(ProfileList::CheckRenameText("中文名字"), "");
    ASSERT_EQ(f.list.RenameProfile("游戏配置"), ProfileList::kDone);
    // A fresh list on the same folder shows the rename reached both the list file and the profile
    // file, with the non-ASCII text intact.
    ProfileList reloaded;
    reloaded.SetProfilePaths(f.dir.Path(), f.dir.File("template.Json"));
    reloaded.LoadProfileList();
    EXPECT_EQ(reloaded.Names()[1], "游戏配置");
    EXPECT_EQ(Parse(reloaded.GetProfileFilePath(1))["profilename"].asString(), "游戏配置");

    // Deleting selects the one above; deleting the first selects the new first.
    f.list.SelectProfile(2);
    EXPECT_EQ(f.list.DeleteProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.GetSelectedIndex(), 1);
    f.list.SelectProfile(0);
    const std::string second = f.list.Names()[1];
    EXPECT_EQ(f.list.DeleteProfile(), ProfileList::kDone);
    EXPECT_EQ(f.list.GetSelectedIndex(), 0);
    EXPECT_EQ(f.list.SelectedName(), second);
    EXPECT_EQ(f.list.DeleteProfile(), 0);  // the last one stays
    f.ExpectInvariants();
}

TEST(ProfileList, FiftyProfilesAtMost) {
    ListFixture f;
    f.list.LoadProfileList();
    // Starts at 1 because the first load already made profile1, so the loop fills the list to
    // exactly kMaxProfiles.
    for (int i = 1; i < ProfileList::kMaxProfiles; ++i) {
        ASSERT_EQ(f.list.AddProfile(), ProfileList::kDone);
    }
    // Add, copy and import are each refused with kListFull.
    EXPECT_EQ(f.list.AddProfile(), ProfileList::kListFull);
    EXPECT_EQ(f.list.CopyProfile(), ProfileList::kListFull);
    WriteAll(f.dir.File("x.json"), R"({"profilename":"x","profileUUID":"y"})");
    EXPECT_EQ(f.list.ImportProfile(f.dir.File("x.json"), "x"), ProfileList::kListFull);
    f.ExpectInvariants();
}

TEST(ProfileList, ResetKeepsHeadsetEqualiserCurves) {
    ListFixture f(ProfileList::kHeadsetDeviceType);
    f.list.LoadProfileList();
    profile::CRi6533Profiledata data;
    // The profile data object edits the selected profile's file directly: one EQ name "Bass", a
    // ten-value curve in slot 0 and an empty light setting.
    data.SetProfilePath(f.list.GetCurrentProfilePath());
    data.LoadProfile(f.list.GetCurrentProfilePath());
    data.SetCustomEqNames({"Bass"});
    data.SetCustomEq(0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
    data.SetLightInfo({});
    ASSERT_TRUE(data.Save());
    // Reset brings back the template's light setting but keeps the headset's custom EQ names and
    // curve, and the profile's name.
    ASSERT_TRUE(f.list.ResetProfile());
    data.LoadProfile(f.list.GetCurrentProfilePath());
    EXPECT_EQ(data.GetCustomEqNames(), std::vector<std::string>{"Bass"});
    EXPECT_EQ(data.GetCustomEq(0)[9], 1);
    EXPECT_EQ(data.GetLightInfo().SelectItem, 1);
    EXPECT_EQ(Parse(f.list.GetCurrentProfilePath())["profilename"].asString(), "profile1");
}

TEST(ProfileList, CorruptListIsBackedUpAndRebuiltFromProfileFiles) {
    ListFixture f;
    f.list.LoadProfileList();
    f.list.AddProfile();
    f.list.SelectProfile(1);
    f.list.RenameProfile("Work");
    // A truncated list file that no longer parses.
    WriteAll(f.list.ListPath(), "{\"profilelist\": [ {");
    ProfileList again;
    again.SetProfilePaths(f.dir.Path(), f.dir.File("template.Json"));
    // The load still succeeds, rebuilding the entries in order from the profile files, and the
    // broken bytes are kept beside the list as ".bak".
    EXPECT_TRUE(again.LoadProfileList());
    EXPECT_EQ(again.Names(), (std::vector<std::string>{"profile1", "Work"}));
    EXPECT_EQ(ReadAll(f.list.ListPath() + ".bak"), "{\"profilelist\": [ {");
    f.ExpectInvariants();
}

TEST(ProfileList, UnreadableListThatCannotBeKeptIsNeverRewritten) {
    ListFixture f;
    f.list.LoadProfileList();
    f.list.AddProfile();
    const std::string before = ReadAll(f.list.ListPath());
    // Unreadable, and its .bak cannot be replaced: nothing may touch it.
    ASSERT_EQ(::mkdir((f.list.ListPath() + ".bak").c_str(), 0700), 0);
    // The file inside keeps the directory non-empty, so it cannot be removed to make room for a
    // backup.
    WriteAll(f.list.ListPath() + ".bak/x", "x");
    // Makes every read of the list path fail until the injection is cleared with an empty path.
    platform::InjectReadErrorForTests(f.list.ListPath());
    ProfileList again;
    again.SetProfilePaths(f.dir.Path(), f.dir.File("template.Json"));
    // The load reports failure, yet Names() holds both profiles and AddProfile is refused, and the
    // list file stays byte-for-byte as before.
    EXPECT_FALSE(again.LoadProfileList());
    EXPECT_EQ(again.Names().size(), 2u) << "rebuilt from the profile files for this run";
    EXPECT_NE(again.AddProfile(), ProfileList::kDone);
    platform::InjectReadErrorForTests("");
    EXPECT_EQ(ReadAll(f.list.ListPath()), before);
}

TEST(ProfileList, EntriesWithUnsafeIdentifiersAreNeverUsed) {
    ListFixture f;
    WriteAll(f.dir.File("victim.txt"), "keep");
    // The first entry's identifier climbs out of the folder toward victim.txt, and profileselect 7
    // is past the end.
    WriteAll(f.list.ListPath(), R"({"profilelist":[
        {"profilename":"evil","profileUUID":"../victim"},
        {"profilename":"ok","profileUUID":"2024_01_01_00_00_00_000"}],"profileselect":7})");
    f.list.LoadProfileList();
    // Only the entry with a plain identifier is kept, the selection falls back to 0, and deleting
    // the sole remaining profile leaves victim.txt untouched.
    EXPECT_EQ(f.list.Names(), std::vector<std::string>{"ok"});
    EXPECT_EQ(f.list.GetSelectedIndex(), 0);
    EXPECT_EQ(f.list.DeleteProfile(), 0);
    EXPECT_EQ(ReadAll(f.dir.File("victim.txt")), "keep");
}

TEST(ProfileList, RandomOperationsKeepInvariants) {
    ListFixture f;
    f.list.LoadProfileList();
    // A fixed seed makes any failing sequence repeat on every run.
    std::mt19937 rng(1234);
    // Names that differ only in case, plus one that matches a copy name without regard to case,
    // drive the clash paths.
    const std::vector<std::string> names = {"a", "A", "b", "Game", "game copy", "x"};
    WriteAll(f.dir.File("in.json"), R"({"profilename":"i","profileUUID":"u"})");
    for (int step = 0; step < 300; ++step) {
        const int count = static_cast<int>(f.list.Names().size());
        switch (rng() % 7) {
            case 0:
                f.list.AddProfile();
                break;
            case 1:
                f.list.CopyProfile();
                break;
            case 2:
                f.list.RenameProfile(names[rng() % names.size()]);
                break;
            case 3:
                f.list.DeleteProfile();
                break;
            case 4:
                // The index runs from -1 to count, one past each end of the valid range, so
                // out-of-range selects are exercised too.
                f.list.SelectProfile(static_cast<int>(rng() % (count + 2)) - 1);
                break;
            case 5:
                f.list.ImportProfile(f.dir.File("in.json"), names[rng() % names.size()]);
                break;
            case 6:
                f.list.ResetProfile();
                break;
        }
        // The selection must stay in range after every single step, not only at the end.
        ASSERT_GE(f.list.GetSelectedIndex(), 0);
        ASSERT_LT(f.list.GetSelectedIndex(), static_cast<int>(f.list.Names().size()));
    }
    f.ExpectInvariants();
}
