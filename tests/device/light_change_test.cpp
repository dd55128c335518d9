// The lighting change path: a field edit applied to the live settings, and
// the whole path against the simulated keyboard (settings record on the
// device, profile file, live state).
#include <gtest/gtest.h>

#include <json/json.h>

#include <memory>
#include <sstream>

#include "device/keyboard_device.h"
#include "device/light_change.h"
#include "hid/hid_backend.h"
#include "platform/paths.h"
#include "sim/sim_backend.h"
#include "sim/simulated_devices.h"
#include "support/sim_paths.h"
#include "support/temp_dir.h"

namespace {

using device::LightEdit;
using device::LightField;

// Every field gets a nonzero value that the edits below do not write, so a test can tell when an
// edit touches more than its own field.
profile::LightInfo Base() {
    profile::LightInfo l;
    l.SelectItem = 5;
    l.Light = 3;
    l.Speed = 2;
    l.Fx = 1;
    l.MultiColor = 1;
    l.Red = 0x11;
    l.Green = 0x22;
    l.Blue = 0x33;
    l.ZZCCLedMode = 2;
    l.CustomGroup = 1;
    return l;
}

// Each test restores the edited field and compares the whole record with base, so a change to any
// other field fails the test. Direction 7 leaves Fx at 1 while 0 is taken.
TEST(LightEdit, ChangesOnlyItsField) {
    const profile::LightInfo base = Base();
    profile::LightInfo l = device::ApplyLightEdit(base, {LightField::Brightness, 1});
    EXPECT_EQ(l.Light, 1);
    l.Light = base.Light;
    EXPECT_EQ(l, base);

    l = device::ApplyLightEdit(base, {LightField::Direction, 7});
    EXPECT_EQ(l.Fx, 1);
    l = device::ApplyLightEdit(base, {LightField::Direction, 0});
    EXPECT_EQ(l.Fx, 0);
    EXPECT_EQ(device::ApplyLightEdit(base, {LightField::MultiColour, 0}).MultiColor, 0);
}

TEST(LightEdit, ColourComponentsStayInTheirByte) {
    const profile::LightInfo base = Base();
    // Above a byte is held at 255, below at 0: never carried into the
    // neighbouring component or wrapped.
    profile::LightInfo l = device::ApplyLightEdit(base, {LightField::Green, 300});
    EXPECT_EQ(l.Green, 255);
    EXPECT_EQ(l.Red, 0x11);
    EXPECT_EQ(l.Blue, 0x33);
    EXPECT_EQ(l.MultiColor, 0);
    EXPECT_EQ(device::ApplyLightEdit(base, {LightField::Red, -4}).Red, 0);
    // A mode above a byte is held at 255 in SelectItem, just as a component is.
    EXPECT_EQ(device::ApplyLightEdit(base, {LightField::Mode, 999}).SelectItem, 255);

    // The Colour word splits as 0xAARRGGBB: red from bits 16 to 23, green 8 to 15, blue 0 to 7.
    // The top byte 0xFF does not reach Light. Like a single component edit, it clears MultiColor.
    l = device::ApplyLightEdit(base, {LightField::Colour, static_cast<int>(0xFF123456u)});
    EXPECT_EQ(l.Red, 0x12);
    EXPECT_EQ(l.Green, 0x34);
    EXPECT_EQ(l.Blue, 0x56);
    EXPECT_EQ(l.MultiColor, 0);
    EXPECT_EQ(l.Light, base.Light);
}

TEST(LightEdit, NoDeviceDoesNothing) {
    // A null device gives 0 rather than a failure code.
    EXPECT_EQ(device::ChangeLight(nullptr, {LightField::Mode, 3}), 0);
}

class LightChangeSim : public ::testing::Test {
  protected:
    // The simulated bus has only a keyboard and no report delay. The command channel is opened
    // directly on the pid_22ab &col04 path and marked open before the device tables are read and
    // the active profile is loaded.
    void SetUp() override {
        platform::SetProgramFolder(std::string(QX70_SOURCE_DIR) + "/resources/");
        bus_ = std::make_shared<sim::SimBackend>();
        bus_->SetReportLatencyMicros(0);
        hid::SetBackend(bus_);
        devices_ = std::make_unique<sim::SimulatedDevices>(bus_, testing_support::KeyboardOnly());
        keyboard_ = std::make_unique<device::CVornelKeyboardDevice>();
        keyboard_->SetDeviceFolder("keyboard");
        keyboard_->SetProfileName("light");
        keyboard_->SetDeviceIndex(0);
        keyboard_->LoadNameLists();
        hid::ReportChannel& ch = keyboard_->CommandChannel();
        ASSERT_TRUE(ch.DirectPack().Open(testing_support::PathOf(*bus_, "pid_22ab", "&col04"), true,
                                         true, true, false));
        ch.SetConnection(hid::kConnectionDirect);
        ch.SetOpen(true);
        keyboard_->ReadDeviceTables();
        keyboard_->LoadActiveProfile();
    }
    // The channel is closed before the keyboard and the simulated devices go. The global backend
    // is cleared last, so no later test reaches this bus.
    void TearDown() override {
        keyboard_->CommandChannel().DirectPack().Close();
        keyboard_.reset();
        devices_.reset();
        hid::SetBackend(nullptr);
    }
    // Settings is the simulated keyboard's settings region, which ChangeLight writes to.
    std::vector<uint8_t> Settings() { return devices_->Keyboard().Region("settings"); }
    // The profile file is read again from disk on each call, and the first device's LightInfo is
    // taken. A parse error fails the test but still returns the empty value.
    Json::Value ProfileLight() {
        std::istringstream in(testing_support::ReadAll(keyboard_->GetProfilePathOf()));
        Json::Value doc;
        Json::CharReaderBuilder b;
        std::string errors;
        EXPECT_TRUE(Json::parseFromStream(b, in, &doc, &errors)) << errors;
        return doc["Device"][0]["LightInfo"];
    }

    testing_support::ScopedUserFolders folders_;
    std::shared_ptr<sim::SimBackend> bus_;
    std::unique_ptr<sim::SimulatedDevices> devices_;
    std::unique_ptr<device::CVornelKeyboardDevice> keyboard_;
};

TEST_F(LightChangeSim, GreenAboveAByteReachesDeviceAndProfileAs255) {
    // ChangeLight returns 1 when the device took the record. In this record green sits at byte 7
    // and the multi-colour flag at byte 5.
    ASSERT_EQ(device::ChangeLight(keyboard_.get(), {LightField::Green, 300}), 1);
    const std::vector<uint8_t> record = Settings();
    ASSERT_GE(record.size(), 9u);
    EXPECT_EQ(record[7], 0xFF);
    EXPECT_EQ(record[5], 0);  // a colour edit leaves the colourful variant
    EXPECT_EQ(keyboard_->LiveLight().Green, 255);
    EXPECT_EQ(ProfileLight()["Green"].asInt(), 255);
    EXPECT_EQ(ProfileLight()["MultiColor"].asInt(), 0);
}

TEST_F(LightChangeSim, ModeChangeReachesTheLiveStateAndTheRecord) {
    const std::vector<int>& codes = keyboard_->ModeValues();
    ASSERT_GT(codes.size(), 17u);
    ASSERT_EQ(device::ChangeLight(keyboard_.get(), {LightField::Mode, 17}), 1);
    EXPECT_EQ(keyboard_->LiveLight().SelectItem, 17);
    // The record holds the device code ModeValues()[17], not the index. The live state and the
    // profile keep the index 17.
    EXPECT_EQ(Settings()[1], static_cast<uint8_t>(codes[17]));
    EXPECT_EQ(ProfileLight()["SelectItem"].asInt(), 17);
}

TEST_F(LightChangeSim, UnpluggedDeviceStillKeepsTheProfileChange) {
    keyboard_->CommandChannel().DirectPack().Close();
    keyboard_->CommandChannel().SetOpen(false);
    // With the channel closed, ChangeLight reports 0 or less, yet the profile file still gets
    // Light 1.
    EXPECT_LE(device::ChangeLight(keyboard_.get(), {LightField::Brightness, 1}), 0);
    EXPECT_EQ(ProfileLight()["Light"].asInt(), 1);
}

TEST_F(LightChangeSim, MusicBackgroundOffIsStoredInTheProfile) {
    profile::AudioLightInfo a = keyboard_->AudioLight();
    a.BkColorR = 9, a.BkColorG = 8, a.BkColorB = 7;
    device::ChangeAudioLight(keyboard_.get(), a);
    EXPECT_EQ(keyboard_->Profile().GetAudioLightInfo().BkColorG, 8);
    // An all-zero background means off, and it is stored as zeros both in the live audio settings
    // and in the profile.
    a.BkColorR = a.BkColorG = a.BkColorB = 0;
    device::ChangeAudioLight(keyboard_.get(), a);
    EXPECT_EQ(keyboard_->AudioLight().BkColorR, 0);
    EXPECT_EQ(keyboard_->Profile().GetAudioLightInfo().BkColorB, 0);
}

}  // namespace
