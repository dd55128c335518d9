/*
 * Tests MacroFiles, which keeps a list of macros (name and Guid per entry) in one list file plus
 * at most one .mac event file per macro, and the free functions CheckMacroName and
 * ParseMacroEvents. Each test builds a MacroFiles over a fresh TempDir, drives Create, Rename,
 * Save, Load, Delete, Import and Export, and checks both the returned status and what lies on
 * disk. Some tests write the list file directly with WriteAll to put the store into broken or
 * hostile states first. The last test runs seeded random operations and then checks the invariants
 * that must hold across all of them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "macro/macro_files.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "profile/identifiers.h"
#include "profile/json_file_store.h"
#include "support/temp_dir.h"

using macro::MacroEvent;
using macro::MacroFiles;
using testing_support::ReadAll;
using testing_support::TempDir;
using testing_support::WriteAll;

namespace {

// Builds the text of a macro file with `count` identical key-down events; its Guid and MacroName
// "other" let the import test show that a file's own identity is kept inside it. The default delay
// includes its quotes, so each Delay is a JSON string, as Save writes it.
std::string EventsJson(int count, const std::string& delay = "\"120\"") {
    std::string text = R"({"Guid":"other","MacroName":"other","Version":64,"Events":[)";
    for (int i = 0; i < count; ++i) {
        // A comma goes before every event but the first, so count 2 gives two objects joined by
        // one comma and count 0 gives an empty array.
        text += std::string(i ? "," : "") + R"({"Action":"down","Type":10,"Button":4,"Delay":)" +
                delay + "}";
    }
    return text + "]}";
}

}  // namespace

// After the first macro is renamed to MACRO_2, the next two default names are macro_1 and macro_3,
// so a default name counts as taken even when it differs only in case.
TEST(MacroFiles, CreateUsesDefaultNamesAndStopsAtFifty) {
    TempDir dir;
    MacroFiles files(dir.Path());
    int index = -1;
    ASSERT_EQ(files.Create({}, &index), MacroFiles::kDone);
    EXPECT_EQ(index, 0);
    ASSERT_EQ(files.Rename(0, "MACRO_2"), MacroFiles::kDone);
    files.Create();
    files.Create();
    EXPECT_EQ(files.Names(), (std::vector<std::string>{"MACRO_2", "macro_1", "macro_3"}));
    // Create adds only a list entry; the .mac file appears on Save.
    EXPECT_FALSE(platform::FileExists(files.MacroPath(0)));  // no events yet
    // Three macros exist already, so this fills the list up to kMaxMacros, which the count check
    // below shows to be 50.
    for (int i = 3; i < macro::kMaxMacros; ++i) {
        ASSERT_EQ(files.Create(), MacroFiles::kDone);
    }
    EXPECT_EQ(files.Create(), MacroFiles::kListFull);
    EXPECT_EQ(files.Count(), 50);
    std::set<std::string> guids;
    for (int i = 0; i < 50; ++i) {
        guids.insert(files.Guid(i));
    }
    EXPECT_EQ(guids.size(), 50u);  // created within milliseconds, still unique
}

// CheckMacroName returns a message text id, or an empty string when the name is accepted. Per the
// cases below, " x" and " " give message_text_5_2, "" and "\t" give message_text_5_1, a '#' gives
// message_text_37, and a name equal to an existing one apart from case gives message_text_5.
TEST(MacroFiles, RenameValidationOrder) {
    const std::vector<std::string> names = {"Fire", "macro_1"};
    EXPECT_EQ(macro::CheckMacroName(" x", names), "message_text_5_2");
    EXPECT_EQ(macro::CheckMacroName(" ", names), "message_text_5_2");
    EXPECT_EQ(macro::CheckMacroName("", names), "message_text_5_1");
    EXPECT_EQ(macro::CheckMacroName("\t", names), "message_text_5_1");
    EXPECT_EQ(macro::CheckMacroName("a#b", names), "message_text_37");
    EXPECT_EQ(macro::CheckMacroName("FIRE", names), "message_text_5");
    EXPECT_EQ(macro::CheckMacroName("连招", names), "");
    TempDir dir;
    MacroFiles files(dir.Path());
    files.Create("Fire");
    std::string message;
    // Rename runs the same check against the other names and passes the message id back through
    // its out-parameter.
    EXPECT_EQ(files.Rename(0, "fire", &message), MacroFiles::kBadName);
    EXPECT_EQ(message, "message_text_5");
    // With only one macro, index 3 is out of range.
    EXPECT_EQ(files.Rename(3, "x"), MacroFiles::kBadIndex);
}

// A saved file carries Version 64, the list's name and Guid, and each delay as a JSON string.
TEST(MacroFiles, SaveLoadRoundTripWithStringDelays) {
    TempDir dir;
    MacroFiles files(dir.Path());
    files.Create("连招");
    const std::vector<MacroEvent> events = {
        {true, 9, 0x02, 50}, {true, 10, 0x04, 65535}, {false, 10, 0x04, 3}, {false, 1, 0x01, 10}};
    ASSERT_EQ(files.Save(0, events), MacroFiles::kDone);
    const Json::Value doc = profile::JsonFileStore().ParseJsonFile(files.MacroPath(0));
    EXPECT_EQ(doc["Version"].asInt(), 64);
    EXPECT_EQ(doc["MacroName"].asString(), "连招");
    EXPECT_EQ(doc["Guid"].asString(), files.Guid(0));
    EXPECT_EQ(doc["Events"][0]["Delay"], Json::Value("50"));
    std::vector<MacroEvent> expected = events;
    // Save raises the delay of 3 to 10, while 50 and 65535 pass unchanged.
    expected[2].delay = 10;  // a saved delay is at least 10
    EXPECT_EQ(files.Load(0), expected);
}

// Of eleven entries, seven survive. A delay may be a number or a string; 70000, the huge value and
// 1e300 clamp to 65535, -5 to 0, and " 42ms" reads as 42. "DOWN" is not "down", so that event
// loads as a release. Type 200, Type -1, Button 256 and the two non-object entries are dropped.
// The loader clamps to 0, unlike Save's floor of 10.
TEST(MacroFiles, LoaderClampsDelaysAndDropsOutOfRangeEvents) {
    Json::Value doc;
    ASSERT_TRUE(profile::ParseJsonText(R"({"Events":[
        {"Action":"down","Type":10,"Button":4,"Delay":120},
        {"Action":"up","Type":10,"Button":4,"Delay":"120"},
        {"Action":"down","Type":10,"Button":5,"Delay":"70000"},
        {"Action":"down","Type":10,"Button":5,"Delay":"99999999999999999999999"},
        {"Action":"down","Type":10,"Button":5,"Delay":"-5"},
        {"Action":"down","Type":10,"Button":5,"Delay":" 42ms"},
        {"Action":"DOWN","Type":10,"Button":5,"Delay":1e300},
        {"Action":"down","Type":200,"Button":5,"Delay":"1"},
        {"Action":"down","Type":10,"Button":256,"Delay":"1"},
        {"Action":"down","Type":-1,"Button":1,"Delay":"1"},
        "junk", 5]})",
                                       doc));
    const std::vector<MacroEvent> events = macro::ParseMacroEvents(doc);
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0], (MacroEvent{true, 10, 4, 120}));
    EXPECT_EQ(events[1], (MacroEvent{false, 10, 4, 120}));
    EXPECT_EQ(events[2].delay, 65535);
    EXPECT_EQ(events[3].delay, 65535);
    EXPECT_EQ(events[4].delay, 0);
    EXPECT_EQ(events[5].delay, 42);
    EXPECT_FALSE(events[6].down);
    EXPECT_EQ(events[6].delay, 65535);
}

// With an unparsable list, Create and Import return kListBroken and leave the file byte for byte
// as it was.
TEST(MacroFiles, BrokenListRefusesChangesAndIsLeftAlone) {
    TempDir dir;
    MacroFiles files(dir.Path());
    WriteAll(files.ListPath(), "{\"MacroInfo\": [");
    EXPECT_EQ(files.Create(), MacroFiles::kListBroken);
    WriteAll(dir.File("a.mac"), EventsJson(1));
    EXPECT_EQ(files.Import(dir.File("a.mac")), MacroFiles::kListBroken);
    EXPECT_EQ(ReadAll(files.ListPath()), "{\"MacroInfo\": [");
    EXPECT_TRUE(files.Names().empty());
    // A list whose MacroInfo is not an array has no macros.
    WriteAll(files.ListPath(), R"({"MacroInfo":{"MacroName":"x"}})");
    // A MacroInfo that is an object rather than an array counts as zero macros, and Create then
    // succeeds over it.
    EXPECT_EQ(files.Count(), 0);
    EXPECT_EQ(files.Create(), MacroFiles::kDone);
    EXPECT_EQ(files.Names(), std::vector<std::string>{"macro_1"});
}

// Delete calls the callback with the deleted index after the list no longer holds the entry but
// while its .mac file still exists, and removes the file only afterwards.
TEST(MacroFiles, DeleteUpdatesListThenRenumbersThenRemovesFile) {
    TempDir dir;
    MacroFiles files(dir.Path());
    files.Create("a");
    files.Create("b");
    files.Save(0, {{true, 10, 4, 10}});
    const std::string path = files.MacroPath(0);
    bool called = false;
    ASSERT_EQ(files.Delete(0,
                           [&](int index) {
                               called = true;
                               EXPECT_EQ(index, 0);
                               EXPECT_EQ(files.Names(), std::vector<std::string>{"b"});
                               EXPECT_TRUE(platform::FileExists(path));
                           }),
              MacroFiles::kDone);
    EXPECT_TRUE(called);
    EXPECT_FALSE(platform::FileExists(path));
    // The remaining macro "b" was never saved, yet deleting it still returns kDone.
    EXPECT_EQ(files.Delete(0), MacroFiles::kDone);  // no .mac file: not an error
    EXPECT_EQ(files.Delete(0), MacroFiles::kBadIndex);
}

// A Guid of "../victim" would point outside the device folder. MacroPath yields an empty path,
// Save refuses the entry, and Delete returns kDone without touching victim.mac.
TEST(MacroFiles, UnsafeIdentifiersNeverReachTheFileSystem) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("dev"));
    WriteAll(dir.File("victim.mac"), "keep");
    MacroFiles files(dir.File("dev"));
    WriteAll(files.ListPath(), R"({"MacroInfo":[{"MacroName":"x","Guid":"../victim"}]})");
    EXPECT_EQ(files.MacroPath(0), "");
    EXPECT_EQ(files.Save(0, {}), MacroFiles::kBadIndex);
    EXPECT_EQ(files.Delete(0), MacroFiles::kDone);
    EXPECT_EQ(ReadAll(dir.File("victim.mac")), "keep");
}

// Import names the macro after the file's stem; the eleven-letter stem is refused as too long. A
// 120-event file is cut to 90 events and reports the cut. A second import of abc.mac gets the name
// "2" because "abc" is taken. A 90-event file is stored byte for byte, and Export copies the
// stored file unchanged.
TEST(MacroFiles, ImportNamesLimitsAndCut) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("dev"));
    MacroFiles files(dir.File("dev"));
    WriteAll(dir.File("abc.mac"), EventsJson(120));
    WriteAll(dir.File("ninety.mac"), EventsJson(90));
    WriteAll(dir.File("abcdefghijk.mac"), EventsJson(1));
    EXPECT_EQ(files.Import(dir.File("abcdefghijk.mac")), MacroFiles::kNameTooLong);
    bool cut = false;
    int index = -1;
    ASSERT_EQ(files.Import(dir.File("abc.mac"), &index, &cut), MacroFiles::kDone);
    EXPECT_TRUE(cut);
    EXPECT_EQ(files.Load(index).size(), 90u);
    // The file's own identifier and name stay inside; the list governs.
    EXPECT_EQ(profile::JsonFileStore().ParseJsonFile(files.MacroPath(index))["Guid"].asString(),
              "other");
    ASSERT_EQ(files.Import(dir.File("abc.mac"), &index, &cut), MacroFiles::kDone);
    ASSERT_EQ(files.Import(dir.File("ninety.mac"), &index, &cut), MacroFiles::kDone);
    EXPECT_FALSE(cut);
    EXPECT_EQ(ReadAll(files.MacroPath(index)), ReadAll(dir.File("ninety.mac")));
    EXPECT_EQ(files.Names(), (std::vector<std::string>{"abc", "2", "ninety"}));
    EXPECT_EQ(files.Export(0, dir.File("out.mac")), MacroFiles::kDone);
    EXPECT_EQ(ReadAll(dir.File("out.mac")), ReadAll(files.MacroPath(0)));
}

TEST(MacroFiles, RandomOperationsKeepInvariants) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("dev"));
    MacroFiles files(dir.File("dev"));
    WriteAll(dir.File("imp.mac"), EventsJson(3));
    // A fixed seed makes every run take the same 400 steps.
    std::mt19937 rng(99);
    const std::vector<std::string> names = {"a", "A", "b", "macro_1", "Fire"};
    for (int step = 0; step < 400; ++step) {
        const int count = files.Count();
        // With an empty list the index is 0, so Rename, Delete and Save also meet an index that
        // does not exist.
        const int index = count > 0 ? static_cast<int>(rng() % count) : 0;
        switch (rng() % 5) {
            case 0:
                files.Create();
                break;
            case 1:
                files.Rename(index, names[rng() % names.size()]);
                break;
            case 2:
                files.Delete(index);
                break;
            case 3:
                files.Save(index, {{true, 10, 4, 20}});
                break;
            case 4:
                files.Import(dir.File("imp.mac"));
                break;
        }
    }
    const std::vector<std::string> list = files.Names();
    ASSERT_LE(list.size(), 50u);
    std::set<std::string> macFiles;
    for (const auto& e : std::filesystem::directory_iterator(dir.File("dev"))) {
        if (e.path().extension() == ".mac") {
            macFiles.insert(e.path().string());
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(platform::EqualsNoCase(list[i], list[j]));
        }
        // Removing each listed macro's path from the set leaves only .mac files that no list entry
        // owns.
        macFiles.erase(files.MacroPath(static_cast<int>(i)));
    }
    EXPECT_TRUE(macFiles.empty());  // no orphaned macro files
}
