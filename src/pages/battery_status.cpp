/*
 * Turns one battery status record into the display changes the widget should apply, reading each
 * byte only when the record is long enough to hold it. SetBatteryStatus clamps the level and
 * derives the bar, text and band from it. It maps the charge state and phone type to images
 * through the local helpers and keeps the level for ShownLevel.
 */
#include "pages/battery_status.h"

#include <algorithm>

namespace pages {
namespace {

// Byte offsets within the record; offsets 2 and 4 are never read.
enum : size_t { kLevel = 0, kChargeState = 1, kWireless = 3, kPhoneType = 5 };

std::optional<std::string> ChargeStateImage(uint8_t state) {
    switch (state) {
        case 0:
            return "file='power/powered.png'";
        case 1:
            return "file='power/powering.png'";
        case 2:
            return "file='power/power.png'";
        default:
            // States above 2 give no image, so the status image keeps what it showed.
            return std::nullopt;
    }
}

PhonePicture PhoneFor(uint8_t type) {
    const char* name = type == 1   ? "Phone_type_iphone"
                       : type == 2 ? "Phone_type_samsung"
                       : type == 3 ? "Phone_type_other"
                                   : "Phone_type_no_device";
    return {name, std::string("file='power/") + name + ".png'"};
}

}  // namespace

BatteryBand BandOfLevel(int level) {
    // Example: 9 gives Critical, 15 gives Low, 20 gives Normal.
    return level < 10 ? BatteryBand::Critical : level < 20 ? BatteryBand::Low : BatteryBand::Normal;
}

BatteryDisplayChange BatteryWidgetModel::SetBatteryStatus(std::span<const uint8_t> record) {
    BatteryDisplayChange change;
    if (record.size() > kLevel) {
        // A firmware level above 100 would make the bar's empty part
        // negative; it shows as full instead.
        shownLevel_ = std::min<int>(record[kLevel], 100);
        change.progressValue = 100 - shownLevel_;
        change.levelText = std::to_string(shownLevel_) + "%";
        change.band = BandOfLevel(shownLevel_);
    }
    if (record.size() > kChargeState)
        change.statusImage = ChargeStateImage(record[kChargeState]);
    if (record.size() > kWireless)
        change.wirelessLogoVisible = record[kWireless] != 0;
    // The phone picture is produced only for the widget kind that shows it, whatever byte 5 holds.
    if (record.size() > kPhoneType && kind_ == kBatteryKindWithPhone) {
        change.phone = PhoneFor(record[kPhoneType]);
    }
    return change;
}

}  // namespace pages
