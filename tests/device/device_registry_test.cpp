// The product and slot tables: identities are unique, partners point where
// the lifecycle expects them, every kind code leads to one product, and the
// layouts and device objects a row names exist.
#include "device/device_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

#include "device/usb_device.h"

namespace {

using device::ProductKind;
using device::ProductRow;

// Checks the product table against itself: no two rows share a vendor, product and type, no kind
// code is used twice (receiver codes included), and both lookups return the row itself.
TEST(DeviceRegistry, ProductsAreUniqueAndBarRowsFollowTheirOrder) {
    std::set<std::tuple<uint16_t, uint16_t, uint16_t>> identities;
    std::set<int> kindCodes;
    std::set<std::string> folders;
    for (const ProductRow& p : device::Products()) {
        // insert().second is false for a duplicate, so a repeated identity fails, and the
        // product's name is printed.
        EXPECT_TRUE(identities.insert({p.vendorId, p.productId, p.deviceType}).second) << p.name;
        EXPECT_TRUE(kindCodes.insert(p.deviceType).second) << p.name;
        // A receiverType of 0 is skipped, so only nonzero receiver codes must be unique.
        if (p.receiverType != 0) {
            EXPECT_TRUE(kindCodes.insert(p.receiverType).second) << p.name;
        }
        // Pointers are compared, not values, so the lookups must return the address of the row
        // inside the Products() table, not a copy.
        EXPECT_EQ(device::ProductOfType(p.deviceType), &p) << p.name;
        EXPECT_EQ(&device::ProductOf(p.kind), &p) << p.name;
    }
    // BarProducts holds exactly kBarRowCount rows in bar order: each row's barRow equals its
    // position, and each has its own data folder and a factory.
    const auto bar = device::BarProducts();
    ASSERT_EQ(bar.size(), device::kBarRowCount);
    for (size_t row = 0; row < bar.size(); ++row) {
        EXPECT_EQ(bar[row].barRow, static_cast<int>(row)) << bar[row].name;
        EXPECT_TRUE(folders.insert(bar[row].dataFolder).second) << bar[row].name;
        EXPECT_NE(bar[row].make, nullptr) << bar[row].name;
    }
    // Lookup edges: the receiver has no bar row, type codes 0 and 4 find no product, and a mouse
    // behind the receiver maps to the wired mouse's bar row 1.
    EXPECT_EQ(device::ProductOf(ProductKind::Receiver).barRow, -1);
    EXPECT_EQ(device::ProductOfType(0), nullptr);
    EXPECT_EQ(device::ProductOfType(4), nullptr);
    EXPECT_EQ(device::BarRowOfType(hid::kDeviceMouseViaReceiver), 1);
    EXPECT_EQ(device::BarRowOfType(hid::kDeviceReceiver), -1);
    EXPECT_TRUE(device::IsKeyboardType(hid::kDeviceKeyboardViaReceiver));
    EXPECT_TRUE(device::IsMouseType(hid::kDeviceMouseViaReceiver));
    EXPECT_FALSE(device::IsMouseType(hid::kDeviceMousePad));
}

// Checks the slot table: every row starts empty, no two rows share the same five identity fields,
// each row's type leads to a product, and the partner a linked row names exists and has the same
// interface role.
TEST(DeviceRegistry, SlotRowsBelongToProductsAndPartnersExist) {
    const auto& t = device::SlotTable();
    ASSERT_EQ(t.size(), device::kSlotCount);
    std::set<std::tuple<uint16_t, uint16_t, uint16_t, uint16_t, uint16_t>> identities;
    for (size_t i = 0; i < t.size(); ++i) {
        const hid::SupportedDeviceEntry& row = t[i];
        // The table ships with every slot absent and without a path, so nothing looks present
        // before discovery.
        EXPECT_EQ(row.present, 0);
        EXPECT_TRUE(row.path.empty());
        EXPECT_TRUE(identities
                        .insert({row.vendorId, row.productId, row.interfaceNumber,
                                 row.collectionNumber, row.deviceType})
                        .second)
            << "slot " << i;
        const ProductRow* product = device::ProductOfType(row.deviceType);
        ASSERT_NE(product, nullptr) << "slot " << i;
        // Only rows of the product's own wired type must carry its vendor and product ids, and
        // only when the product id is nonzero; rows behind the receiver are skipped.
        if (row.deviceType == product->deviceType && product->productId != 0) {
            EXPECT_EQ(row.vendorId, product->vendorId) << "slot " << i;
            EXPECT_EQ(row.productId, product->productId) << "slot " << i;
        }
        if (row.linked == 0) {
            continue;
        }
        // A wired keyboard or mouse row names the receiver row of the same
        // role; a row behind the receiver names the wired row it stands for.
        const bool keyboard = product->kind == ProductKind::Keyboard;
        // A keyboard row names its partner in keyboardPartner; every other row uses mousePartner.
        const int partner = keyboard ? row.keyboardPartner : row.mousePartner;
        // The partner index must lie inside the table before it is used to index it.
        ASSERT_LT(partner, static_cast<int>(t.size())) << "slot " << i;
        const hid::SupportedDeviceEntry& other = t[static_cast<size_t>(partner)];
        EXPECT_EQ(other.interfaceRole, row.interfaceRole) << "slot " << i;
        // A receiver row needs only the role match checked above.
        if (product->kind == ProductKind::Receiver) {
            continue;
        }
        // A wired row's partner is a receiver row, while a row behind the receiver points back at
        // a row of its product's wired type.
        if (row.deviceType == product->deviceType) {
            EXPECT_EQ(other.deviceType, hid::kDeviceReceiver) << "slot " << i;
        } else {
            EXPECT_EQ(other.deviceType, product->deviceType) << "slot " << i;
        }
    }
    // FindSlotRow takes vendor, product, type and role, and returns -1 when no row matches: the
    // third call pairs the via-receiver keyboard type with the wired product id, and no row has
    // that.
    EXPECT_EQ(device::FindSlotRow(0x320F, 0x22AB, hid::kDeviceKeyboard, 0), device::kSlotKeyboard);
    EXPECT_EQ(device::FindSlotRow(0x320F, 0x0000, hid::kDeviceMouseViaReceiver, 255),
              device::kSlotReceiverMouseConsumer);
    EXPECT_EQ(device::FindSlotRow(0x320F, 0x22AB, hid::kDeviceKeyboardViaReceiver, 0), -1);
    // Every product with a bar row has a command interface the main window
    // makes its page from.
    for (const ProductRow& p : device::BarProducts()) {
        // A result of 0 or more means the product has a slot row with the command role.
        EXPECT_GE(device::FindSlotRow(p.vendorId, p.productId, p.deviceType, hid::kRoleCommand), 0)
            << p.name;
    }
}

// Of the pad's two rows only the consumer one carries events; the headset's row does, and the
// keyboard's command row does not.
TEST(DeviceRegistry, EventsComeFromTheConsumerCollectionOrTheOnlyOne) {
    const auto& t = device::SlotTable();
    EXPECT_TRUE(device::SlotCarriesEvents(t[device::kSlotMousePadConsumer]));
    EXPECT_FALSE(device::SlotCarriesEvents(t[device::kSlotMousePad]));
    EXPECT_TRUE(device::SlotCarriesEvents(t[device::kSlotHeadset]));
    EXPECT_FALSE(device::SlotCarriesEvents(t[device::kSlotKeyboard]));
}

TEST(DeviceRegistry, LayoutsExistAndFactoriesMakeTheirKind) {
    // Layout files are looked up under resources/skin in the source tree, so the test needs the
    // checkout, not an installed copy.
    const std::filesystem::path skin = std::filesystem::path(QX70_SOURCE_DIR) / "resources/skin";
    EXPECT_TRUE(std::filesystem::is_regular_file(skin / device::kDeviceOptionLayout));
    for (const ProductRow& p : device::BarProducts()) {
        EXPECT_TRUE(std::filesystem::is_regular_file(skin / p.pageLayout)) << p.pageLayout;
        // Each factory must build an object whose type matches its row.
        std::unique_ptr<device::CVornelUSBDevice> d = p.make();
        ASSERT_NE(d, nullptr) << p.name;
        EXPECT_EQ(d->GetDeviceType(), p.deviceType) << p.name;
        // Configure takes the row's bar position, LED and key counts and data folder into the
        // object; each getter below reads one of them back.
        d->Configure(p);
        EXPECT_EQ(d->GetModelRow(), p.barRow);
        EXPECT_EQ(d->GetLedCount(), p.ledCount);
        EXPECT_EQ(d->GetKeyButtonCount(), p.keyCount);
        EXPECT_EQ(d->GetDeviceFolder(), p.dataFolder);
        EXPECT_NE(d->BasicProfile(), nullptr) << p.name;
    }
}

}  // namespace
