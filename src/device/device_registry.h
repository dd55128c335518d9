// The products the program drives, one row each, and the HID interfaces
// discovery binds for them. Everything that asks "which kind of device is
// this" reads these tables: discovery's slot rows, the device bar's rows,
// the device objects and pages the main window makes, the device lifecycle
// and the update targets. Adding a device means adding its product row, its
// interface rows and its driver.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "hid/supported_devices.h"

namespace device {

class CVornelUSBDevice;

enum class ProductKind : uint8_t { Keyboard, Mouse, MousePad, Headset, Receiver };

struct ProductRow {
    ProductKind kind = ProductKind::Keyboard;
    const char* name = "";  // for debug lines and tests
    uint16_t vendorId = 0;
    uint16_t productId = 0;      // 0: only ever reached through the receiver
    uint16_t deviceType = 0;     // the kind code of its own (wired) interfaces
    uint16_t receiverType = 0;   // the kind code behind the receiver; 0 when never there
    int32_t receiverTarget = 0;  // the receiver's routing byte for it
    // Its row in the device bar; -1 for the receiver, which has none.
    int barRow = -1;
    // Debug lines when its command interface arrives, goes, or the device
    // is lost on every path; null for none.
    const char* arrivedText = nullptr;
    const char* removedText = nullptr;
    const char* lostText = nullptr;

    // Page and data facts of a device with a bar row.
    const char* nameTextId = "";  // the name the device bar shows (a text id)
    const char* dataFolder = "";  // the user data subfolder
    int deviceIndex = 0;          // its record in a profile file
    int ledCount = 0;
    int keyCount = 0;
    bool batteryWidget = false;
    bool hasKeyPage = false;          // key assignments and macros
    bool factoryKeyFunction = false;  // keys may take the factory function
    bool previewsLights = false;      // repaints its picture while the window has attention
    bool previewFollowsPage = false;  // its preview slows while its page is hidden
    const char* pageLayout = "";
    const char* lightConfigName = "";
    const char* background = nullptr;  // the window background while it is selected
    std::unique_ptr<CVornelUSBDevice> (*make)() = nullptr;
};

inline constexpr const char* kDeviceOptionLayout = "XML/CustomControlXML/DeviceOption.ui";
inline constexpr const char* kTabHeader = "tab_header_device";
inline constexpr const char* kPowerSwitch = "device_power_switch";

// Slot indices the device lifecycle names (positions in SlotTable()).
inline constexpr int kSlotKeyboard = 0;
inline constexpr int kSlotKeyboardConsumer = 1;
inline constexpr int kSlotReceiverKeyboard = 2;
inline constexpr int kSlotReceiverKeyboardConsumer = 3;
inline constexpr int kSlotReceiver = 4;
inline constexpr int kSlotReceiverConsumer = 5;
inline constexpr int kSlotMouse = 6;
inline constexpr int kSlotMouseConsumer = 7;
inline constexpr int kSlotReceiverMouse = 8;
inline constexpr int kSlotReceiverMouseConsumer = 9;
inline constexpr int kSlotMousePad = 10;
inline constexpr int kSlotMousePadConsumer = 11;
inline constexpr int kSlotHeadset = 12;
inline constexpr size_t kSlotCount = 13;

// Every product, the devices in bar order first, then the receiver.
std::span<const ProductRow> Products();
// The products with a bar row, indexed by that row.
std::span<const ProductRow> BarProducts();
inline constexpr size_t kBarRowCount = 4;

// The product behind a kind code (wired or through the receiver); null for
// an unknown code.
const ProductRow* ProductOfType(int deviceType);
const ProductRow& ProductOf(ProductKind kind);
// The bar row of a kind code, -1 for the receiver or an unknown code.
int BarRowOfType(int deviceType);
// The product with this identity as the update server and other programs
// name it (vendor, product, wired kind code); null when none.
const ProductRow* FindProduct(uint16_t vendorId, uint16_t productId, uint16_t deviceType);
bool IsKeyboardType(int deviceType);
bool IsMouseType(int deviceType);

// Discovery's slot rows in slot order (present 0, path empty).
const std::vector<hid::SupportedDeviceEntry>& SlotTable();
// First slot row with this identity, -1 when none.
int FindSlotRow(uint16_t vendorId, uint16_t productId, uint16_t deviceType, uint16_t interfaceRole);
// True when the slot's interface delivers the device's events: its consumer
// collection, or the command interface of a product that has no other.
bool SlotCarriesEvents(const hid::DeviceSlot& slot);

}  // namespace device
