/*
 * Holds the program's two fixed tables and the lookups over them. The first is one product row per
 * device with its page and data facts; the second is the per-slot HID interface rows that
 * discovery matches. Product lookups walk kProducts in order and return the first match. The slot
 * table is built once, on the first SlotTable call, and FindSlotRow and SlotCarriesEvents read
 * that cached copy. Keyboard and mouse slot rows name a partner slot on the other side of the
 * receiver, so a wired slot and its receiver counterpart can find each other.
 */
#include "device/device_registry.h"

#include <array>

#include "device/device_classes.h"
#include "hid/report_channel.h"

namespace device {
namespace {

// These constants are shared by kProducts and BuildSlotTable, so a product row and its interface
// rows carry the same ids, which FindProduct and FindSlotRow compare exactly.
constexpr uint16_t kVendorMain = 0x320F;
constexpr uint16_t kVendorHeadset = 0x0C76;
constexpr uint16_t kProductKeyboard = 0x22AB;
constexpr uint16_t kProductReceiver = 0x22AA;
constexpr uint16_t kProductMousePad = 0x1004;
constexpr uint16_t kProductHeadset = 0x1630;

// The collections every product of the main vendor has.
constexpr uint16_t kVendorPage = 0xFF1C;
constexpr uint16_t kVendorUsage = 0x92;
constexpr uint16_t kConsumerPage = 0x000C;
constexpr uint16_t kConsumerUsage = 0x01;

// Each product row's make pointer is one instantiation of this, so a driver object of the right
// class can be created from the row alone.
template <typename D>
std::unique_ptr<CVornelUSBDevice> Make() {
    return std::make_unique<D>();
}

// Order matters: BarProducts takes the first kBarRowCount rows, so each barRow must equal its
// position here. The receiver is last, has no barRow (it stays -1), and is ProductOf's fallback.
const std::array<ProductRow, 5> kProducts = {{
    {
        .kind = ProductKind::Keyboard,
        .name = "keyboard",
        .vendorId = kVendorMain,
        .productId = kProductKeyboard,
        .deviceType = hid::kDeviceKeyboard,
        .receiverType = hid::kDeviceKeyboardViaReceiver,
        .receiverTarget = hid::kTargetKeyboard,
        .barRow = 0,
        .arrivedText = "添加一个键盘设备",
        .removedText = "删除一个键盘设备",
        .lostText = "键盘设备丢失",
        .nameTextId = "kb_bar_name_text",
        .dataFolder = "keyboard",
        .deviceIndex = 0,
        .ledCount = 170,
        .keyCount = 170,
        .batteryWidget = true,
        .hasKeyPage = true,
        .factoryKeyFunction = true,
        .previewsLights = true,
        .previewFollowsPage = true,
        .pageLayout = "XML/DeviceXml/keyboarddevice_7322.ui",
        .lightConfigName = "tavik_light",
        .background = "file='main/background_kb.png'",
        .make = &Make<CVornelKeyboardDevice>,
    },
    {
        // Only reached through the receiver in this build: its wired
        // interface rows carry no ids, so discovery never binds them.
        .kind = ProductKind::Mouse,
        .name = "mouse",
        .vendorId = 0,
        .productId = 0,
        .deviceType = hid::kDeviceMouse,
        .receiverType = hid::kDeviceMouseViaReceiver,
        .receiverTarget = hid::kTargetMouse,
        .barRow = 1,
        .arrivedText = "添加一个鼠标设备",
        .removedText = "删除一个鼠标设备",
        .lostText = "鼠标设备丢失",
        .nameTextId = "ms_device_name_text",
        .dataFolder = "mouse",
        .deviceIndex = 1,
        .ledCount = 15,
        .keyCount = 11,
        .batteryWidget = true,
        .hasKeyPage = true,
        .previewsLights = true,
        .previewFollowsPage = true,
        .pageLayout = "XML/DeviceXml/mousedevice.ui",
        .lightConfigName = "tavik_light",
        .background = "file='main/background_ms.png'",
        .make = &Make<CVornelMouseDevice>,
    },
    {
        .kind = ProductKind::MousePad,
        .name = "mouse pad",
        .vendorId = kVendorMain,
        .productId = kProductMousePad,
        .deviceType = hid::kDeviceMousePad,
        .barRow = 2,
        .arrivedText = "添加一个鼠标垫设备",
        .removedText = "删除一个鼠标垫设备",
        .nameTextId = "mp_device_name_text",
        .dataFolder = "MousePad",
        .deviceIndex = 2,
        .ledCount = 15,
        .keyCount = 0,
        .batteryWidget = false,
        .previewsLights = true,
        .pageLayout = "XML/DeviceXml/mousepaddevice.ui",
        .lightConfigName = "tavik_light",
        .make = &Make<CVornelMousePadDevice>,
    },
    {
        .kind = ProductKind::Headset,
        .name = "headset",
        .vendorId = kVendorHeadset,
        .productId = kProductHeadset,
        .deviceType = hid::kDeviceHeadset,
        .barRow = 3,
        .nameTextId = "hd_device_name_text",
        .dataFolder = "HD",
        .deviceIndex = 3,
        .ledCount = 13,
        .keyCount = 0,
        .batteryWidget = false,
        .pageLayout = "XML/DeviceXml/ri6533device.ui",
        .lightConfigName = "tavik_light",
        .make = &Make<CVornelRI6533Device>,
    },
    {
        .kind = ProductKind::Receiver,
        .name = "receiver",
        .vendorId = kVendorMain,
        .productId = kProductReceiver,
        .deviceType = hid::kDeviceReceiver,
        .arrivedText = "添加一个Dongle设备",
        .removedText = "删除一个Dongle设备",
    },
}};

using hid::SupportedDeviceEntry;

// A command-role row on the vendor-defined collection; linked and both partners keep their
// defaults unless Partnered sets them.
SupportedDeviceEntry VendorCollection(uint16_t vendor, uint16_t product, uint16_t interface,
                                      uint16_t collection, uint16_t type) {
    return {.vendorId = vendor,
            .productId = product,
            .interfaceNumber = interface,
            .collectionNumber = collection,
            .deviceType = type,
            .interfaceRole = hid::kRoleCommand,
            .usagePage = kVendorPage,
            .usage = kVendorUsage};
}

// The consumer-role counterpart, on the consumer control page and usage.
SupportedDeviceEntry ConsumerCollection(uint16_t vendor, uint16_t product, uint16_t interface,
                                        uint16_t collection, uint16_t type) {
    return {.vendorId = vendor,
            .productId = product,
            .interfaceNumber = interface,
            .collectionNumber = collection,
            .deviceType = type,
            .interfaceRole = hid::kRoleConsumer,
            .usagePage = kConsumerPage,
            .usage = kConsumerUsage};
}

// A keyboard or mouse row: linked to the receiver, with its partner slot
// (the receiver's for a wired row, the wired one's for a row behind the
// receiver, which takes that identity).
SupportedDeviceEntry Partnered(SupportedDeviceEntry row, int keyboardPartner, int mousePartner) {
    // Keyboard rows pass 0 as the mouse partner and mouse rows 0 as the keyboard partner; only the
    // receiver rows fill both.
    row.linked = 1;
    row.keyboardPartner = static_cast<uint16_t>(keyboardPartner);
    row.mousePartner = static_cast<uint16_t>(mousePartner);
    return row;
}

std::vector<SupportedDeviceEntry> BuildSlotTable() {
    using hid::kDeviceHeadset, hid::kDeviceKeyboard, hid::kDeviceKeyboardViaReceiver,
        hid::kDeviceMouse, hid::kDeviceMouseViaReceiver, hid::kDeviceMousePad, hid::kDeviceReceiver;
    // The table is sized to kSlotCount and filled by slot constant, so each row sits at its kSlot*
    // index whatever the assignment order; a slot left unassigned would stay default-constructed.
    std::vector<SupportedDeviceEntry> t(kSlotCount);
    // For example, the wired keyboard command row (slot 0) partners kSlotReceiver (4), and the
    // receiver-side keyboard row (slot 2) has product id 0 and points back to kSlotKeyboard.
    t[kSlotKeyboard] = Partnered(
        VendorCollection(kVendorMain, kProductKeyboard, 1, 4, kDeviceKeyboard), kSlotReceiver, 0);
    t[kSlotKeyboardConsumer] =
        Partnered(ConsumerCollection(kVendorMain, kProductKeyboard, 1, 3, kDeviceKeyboard),
                  kSlotReceiverConsumer, 0);
    t[kSlotReceiverKeyboard] = Partnered(
        VendorCollection(kVendorMain, 0, 1, 4, kDeviceKeyboardViaReceiver), kSlotKeyboard, 0);
    t[kSlotReceiverKeyboardConsumer] =
        Partnered(ConsumerCollection(kVendorMain, 0, 1, 3, kDeviceKeyboardViaReceiver),
                  kSlotKeyboardConsumer, 0);
    t[kSlotReceiver] =
        Partnered(VendorCollection(kVendorMain, kProductReceiver, 1, 4, kDeviceReceiver),
                  kSlotKeyboard, kSlotMouse);
    t[kSlotReceiverConsumer] =
        Partnered(ConsumerCollection(kVendorMain, kProductReceiver, 1, 3, kDeviceReceiver),
                  kSlotKeyboardConsumer, kSlotMouseConsumer);
    // Vendor and product 0 match the mouse product row. The mouse consumer row uses interface 0,
    // while every other keyboard, mouse and receiver row here uses interface 1.
    t[kSlotMouse] = Partnered(VendorCollection(0, 0, 1, 2, kDeviceMouse), 0, kSlotReceiver);
    t[kSlotMouseConsumer] =
        Partnered(ConsumerCollection(0, 0, 0, 3, kDeviceMouse), 0, kSlotReceiverConsumer);
    t[kSlotReceiverMouse] =
        Partnered(VendorCollection(kVendorMain, 0, 1, 4, kDeviceMouseViaReceiver), 0, kSlotMouse);
    t[kSlotReceiverMouseConsumer] = Partnered(
        ConsumerCollection(kVendorMain, 0, 1, 3, kDeviceMouseViaReceiver), 0, kSlotMouseConsumer);
    // The mouse pad rows are not passed through Partnered, so they are not linked and name no
    // partners.
    t[kSlotMousePad] = VendorCollection(kVendorMain, kProductMousePad, 1, 4, kDeviceMousePad);
    t[kSlotMousePadConsumer] =
        ConsumerCollection(kVendorMain, kProductMousePad, 1, 3, kDeviceMousePad);
    // The headset's one collection carries both its commands and its events.
    t[kSlotHeadset] = {.vendorId = kVendorHeadset,
                       .productId = kProductHeadset,
                       .interfaceNumber = 3,
                       .collectionNumber = 0,
                       .deviceType = kDeviceHeadset,
                       .interfaceRole = hid::kRoleCommand,
                       .usagePage = kConsumerPage,
                       .usage = kConsumerUsage};
    return t;
}

}  // namespace

std::span<const ProductRow> Products() {
    return kProducts;
}

std::span<const ProductRow> BarProducts() {
    // Four rows, keyboard through headset, indexed by barRow.
    return std::span<const ProductRow>(kProducts).first(kBarRowCount);
}

const ProductRow* ProductOfType(int deviceType) {
    for (const ProductRow& p : kProducts) {
        // The non-zero guard matters because the mouse pad, headset and receiver rows have
        // receiverType 0; without it a code of 0 would return the mouse pad. A code such as
        // kDeviceMouseViaReceiver matches the mouse row through receiverType.
        if (deviceType != 0 && (p.deviceType == deviceType || p.receiverType == deviceType)) {
            return &p;
        }
    }
    return nullptr;
}

// Every ProductKind value has exactly one row, so the fallback is reached only for a value outside
// the enum.
const ProductRow& ProductOf(ProductKind kind) {
    for (const ProductRow& p : kProducts) {
        if (p.kind == kind) {
            return p;
        }
    }
    return kProducts.back();
}

int BarRowOfType(int deviceType) {
    const ProductRow* p = ProductOfType(deviceType);
    // The receiver row keeps the default barRow of -1, so this returns -1 both for the receiver's
    // codes and for unknown codes.
    return p != nullptr ? p->barRow : -1;
}

// Only the wired deviceType is compared, never receiverType. The mouse row is therefore found only
// by (0, 0, kDeviceMouse).
const ProductRow* FindProduct(uint16_t vendorId, uint16_t productId, uint16_t deviceType) {
    for (const ProductRow& p : kProducts) {
        if (p.vendorId == vendorId && p.productId == productId && p.deviceType == deviceType) {
            return &p;
        }
    }
    return nullptr;
}

bool IsKeyboardType(int deviceType) {
    // Through ProductOfType, both the wired code and the through-receiver code count.
    const ProductRow* p = ProductOfType(deviceType);
    return p != nullptr && p->kind == ProductKind::Keyboard;
}

bool IsMouseType(int deviceType) {
    const ProductRow* p = ProductOfType(deviceType);
    return p != nullptr && p->kind == ProductKind::Mouse;
}

const std::vector<hid::SupportedDeviceEntry>& SlotTable() {
    // A function-local static is initialised once, thread-safely under C++11, and every later call
    // returns the same vector.
    static const std::vector<hid::SupportedDeviceEntry> table = BuildSlotTable();
    return table;
}

int FindSlotRow(uint16_t vendorId, uint16_t productId, uint16_t deviceType,
                uint16_t interfaceRole) {
    const auto& table = SlotTable();
    // This is a linear scan that ignores the interface and collection numbers. For example,
    // (kVendorMain, 0, kDeviceKeyboardViaReceiver, kRoleCommand) returns 2.
    for (size_t i = 0; i < table.size(); ++i) {
        const auto& e = table[i];
        if (e.vendorId == vendorId && e.productId == productId && e.deviceType == deviceType &&
            e.interfaceRole == interfaceRole) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool SlotCarriesEvents(const hid::DeviceSlot& slot) {
    // A consumer slot always carries events. A command slot carries them only when no consumer row
    // exists for its deviceType.
    if (slot.interfaceRole == hid::kRoleConsumer) {
        return true;
    }
    // For example, the headset slot (12) is command-role and no consumer row has kDeviceHeadset,
    // so it returns true. The keyboard command slot returns false because consumer row 1 shares
    // its type.
    for (const auto& row : SlotTable()) {
        if (row.deviceType == slot.deviceType && row.interfaceRole == hid::kRoleConsumer) {
            return false;
        }
    }
    return true;
}

}  // namespace device
