// Game events: the device shows the game's mode, the profile file keeps the
// user's, and the restore brings the user's mode back to the device that
// showed the game's, once it can be reached.
#include "device/game_lighting.h"

#include <gtest/gtest.h>

#include "device/profiled_device.h"
#include "profile/profile_data.h"
#include "support/temp_dir.h"

using device::GameLighting;

namespace {

// A device whose profile lives in a temporary file and which records the
// mode of every settings record it is sent.
class LitDevice : public device::ProfiledDevice<profile::CBasicProfiledata> {
  public:
    LitDevice(const std::string& file, uint8_t mode) : ProfiledDevice(3) {
        profile_.SetProfilePath(file);
        SetMode(mode);
        profile_.Save();
    }
    void SetMode(uint8_t mode) {
        profile::LightInfo light = profile_.GetLightInfo();
        light.SelectItem = mode;
        light.Light = 3;
        profile_.SetLightInfo(light);
    }
    int ApplyLighting() override {
        currentLight_ = profile_.GetLightInfo();
        return 0;
    }
    int SendLightRecord(int, int, int, int, int) override {
        sent.push_back(profile_.GetLightInfo().SelectItem);
        return sendResult;
    }
    // The mode in the profile file.
    int FileMode() const {
        profile::CBasicProfiledata reread;
        reread.LoadProfile(profile_.GetProfilePath());
        return reread.GetLightInfo().SelectItem;
    }
    int DataMode() { return profile_.GetLightInfo().SelectItem; }

    std::vector<int> sent;
    int sendResult = hid::kResultOk;
};

class GameLightingTest : public ::testing::Test {
  protected:
    void Event(LitDevice& d, uintptr_t w, intptr_t v, int modeCount = 34) {
        game_.OnEvent(&d, &d.Profile(), modeCount, w, v);
    }
    testing_support::TempDir dir_;
    LitDevice keyboard_{dir_.Path() + "k.Json", 5};
    LitDevice pad_{dir_.Path() + "p.Json", 2};
    GameLighting game_;
};

}  // namespace

TEST_F(GameLightingTest, RepeatedEventsKeepTheUsersModeUntilTheRestore) {
    Event(keyboard_, 0, 9);
    Event(keyboard_, 0, 9);
    EXPECT_EQ(keyboard_.sent, (std::vector<int>{9, 9}));
    EXPECT_EQ(keyboard_.CurrentLight().SelectItem, 9) << "the preview shows the game's mode";
    EXPECT_EQ(keyboard_.DataMode(), 5);
    EXPECT_EQ(keyboard_.FileMode(), 5);
    EXPECT_TRUE(game_.RestorePending());
    EXPECT_EQ(game_.UserMode(), 5);
    // A different game mode before the restore still goes back to 5.
    Event(keyboard_, 1, 3);
    EXPECT_EQ(game_.UserMode(), 5);
    EXPECT_FALSE(game_.Restore());
    EXPECT_EQ(keyboard_.sent, (std::vector<int>{9, 9, 3, 5}));
    EXPECT_EQ(keyboard_.CurrentLight().SelectItem, 5);
    EXPECT_EQ(keyboard_.FileMode(), 5);
    EXPECT_FALSE(game_.RestorePending());
    EXPECT_FALSE(game_.Restore()) << "nothing to restore twice";
    EXPECT_EQ(keyboard_.sent.size(), 4u);
}

TEST_F(GameLightingTest, EveryModeOfTheDeviceIsAcceptedAndNoOtherShown) {
    for (const int user : {0, 20, 25, 33}) {
        keyboard_.SetMode(static_cast<uint8_t>(user));
        keyboard_.sent.clear();
        Event(keyboard_, 0, 33);
        EXPECT_EQ(game_.UserMode(), user);
        game_.Restore();
        EXPECT_EQ(keyboard_.sent, (std::vector<int>{33, user}));
        EXPECT_EQ(keyboard_.DataMode(), user);
    }
    keyboard_.sent.clear();
    Event(keyboard_, 0, 34);  // not one of the 34 modes
    Event(keyboard_, 3, 9);   // not a game event kind that changes the lighting
    game_.OnEvent(nullptr, nullptr, 34, 0, 9);
    EXPECT_TRUE(keyboard_.sent.empty());
    EXPECT_FALSE(game_.RestorePending());
    // Without a known mode list the device's own send decides.
    Event(pad_, 0, 0x107, 0);
    EXPECT_EQ(pad_.sent, std::vector<int>{7}) << "the low byte of lParam";
}

TEST_F(GameLightingTest, TheGamesModeNeverStandsForTheUsersOne) {
    Event(keyboard_, 0, 9);
    // A change on top of the live state (brightness) stored the game's mode.
    keyboard_.SetMode(9);
    keyboard_.Profile().Save();
    Event(keyboard_, 0, 9);
    EXPECT_EQ(keyboard_.DataMode(), 5) << "the second event puts the user's mode back";
    keyboard_.SetMode(9);
    keyboard_.Profile().Save();
    game_.Restore();
    EXPECT_EQ(keyboard_.FileMode(), 5) << "the restore saves the user's mode";
    EXPECT_EQ(keyboard_.sent.back(), 5);

    // A mode the user picks while the game's shows is theirs.
    Event(keyboard_, 0, 9);
    keyboard_.SetMode(12);
    game_.Restore();
    EXPECT_EQ(keyboard_.sent.back(), 12);
}

TEST_F(GameLightingTest, RestoreFollowsTheDeviceThatShowedTheGame) {
    Event(keyboard_, 0, 9);
    // The pad became current: the keyboard gets its mode back first.
    Event(pad_, 0, 4, 9);
    EXPECT_EQ(keyboard_.sent, (std::vector<int>{9, 5}));
    EXPECT_EQ(pad_.sent, std::vector<int>{4});
    game_.Restore();
    EXPECT_EQ(pad_.sent, (std::vector<int>{4, 2}));
    EXPECT_EQ(keyboard_.sent.size(), 2u);

    // Away at the restore: tried again until the device takes it.
    Event(keyboard_, 0, 9);
    keyboard_.sendResult = hid::kResultNoAnswer;
    EXPECT_TRUE(game_.Restore());
    EXPECT_TRUE(game_.RestorePending());
    keyboard_.sendResult = hid::kResultOk;
    EXPECT_FALSE(game_.Restore());
    EXPECT_EQ(keyboard_.sent, (std::vector<int>{9, 5, 9, 5, 5}));
    // A device that is connected but refuses is not asked forever.
    Event(keyboard_, 0, 9);
    keyboard_.CommandChannel().SetOpen(true);
    keyboard_.sendResult = hid::kResultStatusFF;
    EXPECT_FALSE(game_.Restore());
    keyboard_.CommandChannel().SetOpen(false);
}
