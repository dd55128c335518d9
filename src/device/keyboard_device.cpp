/*
 * Implements the keyboard side of the device: over the command channel it reads the info block,
 * the key and LED tables and the active settings record, and writes settings records, key tables
 * and macro images. What the device reports is copied into the live state (deviceLight_,
 * currentLight_) and into profile_, which is then saved. Anything to do with lighting goes to the
 * lighting hooks when they are set, and falls back to small local versions when they are not. On
 * connect, the tables are read first, then the profile, then the settings record, then the page.
 * The key maps are copied into atomics so the event and light threads can read them.
 */
#include "device/keyboard_device.h"

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/debug_output.h"
#include "platform/paths.h"
#include "profile/default_data.h"
#include "profile/json_file_store.h"

namespace device {
namespace {

// Debug text written for each resync event, 0xA401 or 0xA402.
constexpr const char* kResyncText = "接收到自动添加设备的同步信息要求";

// Only hid::kResultOk counts as success; every other code, positive or negative, is treated as a
// failure here.
bool IsOk(int result) {
    return result == hid::kResultOk;
}

// A single-exchange request with its checksum.
std::array<uint8_t, hid::kReportSize> Request(uint8_t command, uint8_t length = 0,
                                              uint16_t offset = 0) {
    // Value-initialised, so every byte not set below is zero. The checksum is stamped after all
    // other bytes are in place.
    std::array<uint8_t, hid::kReportSize> r{};
    r[0] = hid::kCommandReportId;
    r[hid::kByteCommand] = command;
    r[hid::kByteLength] = length;
    // The offset is split little-endian: 0x0123 gives low byte 0x23 and high byte 0x01.
    r[hid::kByteOffsetLow] = static_cast<uint8_t>(offset & 0xFF);
    r[hid::kByteOffsetHigh] = static_cast<uint8_t>(offset >> 8);
    hid::StampChecksum(r.data());
    return r;
}

// Fallback caption made of the three bytes in two-digit hex. For example, type 1, code1 0x2A and
// code2 0 give "01 2A 00", which is 8 characters plus the terminator and fits in 16.
std::string HexName(const profile::KeyAssignment& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.type, a.code1, a.code2);
    return text;
}

}  // namespace

CVornelKeyboardDevice::CVornelKeyboardDevice() : ProfiledDevice(1) {
    // Every shared slot starts as kUnmappedKey, so a lookup made before the first table read finds
    // no key and no LED.
    for (auto& v : sharedDeviceIndex_) {
        v.store(kUnmappedKey);
    }
    for (auto& v : sharedLed_) {
        v.store(kUnmappedKey);
    }
    // RestoreDefaults loads its data from this path.
    profile_.SetDefaultDataPath(DefaultDataFile());
}

CVornelKeyboardDevice::~CVornelKeyboardDevice() {
    // The lighting thread is stopped before ShutdownThreads runs, while the thread can still use
    // *this.
    if (lighting_ != nullptr) {
        lighting_->StopLightThread(*this);
    }
    ShutdownThreads();
}

// ---------------------------------------------------------------- lighting

void CVornelKeyboardDevice::SetLightControl(int state) {
    // The base state is set first. Only a non-zero state on deviceType_ 1 also sends
    // kCmdLightControl, and its answer is not checked.
    CVornelUSBDevice::SetLightControl(state);
    // A wired keyboard is told when the program takes its lighting back.
    if (state != 0 && deviceType_ == 1) {
        auto request = Request(kCmdLightControl);
        std::array<uint8_t, hid::kReportSize> answer{};
        commandChannel_.Command(request.data(), answer.data());
    }
}

int CVornelKeyboardDevice::ApplyLighting() {
    if (lighting_ != nullptr) {
        return lighting_->ApplyLighting(*this);
    }
    // Without the lighting component, applying only copies the profile's light into currentLight_.
    // SendLightRecord still builds its record from the profile, not from currentLight_.
    currentLight_ = profile_.GetLightInfo();
    return 0;
}

void CVornelKeyboardDevice::PushLedFrame() {
    if (lighting_ != nullptr) {
        lighting_->PushLedFrame(*this);
    } else {
        CVornelUSBDevice::PushLedFrame();
    }
}

// Without the lighting component, custom groups and the audio data below are dropped.
void CVornelKeyboardDevice::ApplyCustomGroup() {
    if (lighting_ != nullptr) {
        lighting_->ApplyCustomGroup(*this);
    }
}

void CVornelKeyboardDevice::OnAudioLevels(const uint8_t* data, size_t length) {
    if (lighting_ != nullptr) {
        lighting_->OnAudioLevels(*this, data, length);
    }
}

void CVornelKeyboardDevice::OnAudioBands(const uint8_t* data, size_t length) {
    if (lighting_ != nullptr) {
        lighting_->OnAudioBands(*this, data, length);
    }
}

void CVornelKeyboardDevice::LoadNameLists() {
    if (lighting_ != nullptr) {
        lighting_->LoadNameLists(*this);
        return;
    }
    // Without the lighting component: the two lists the protocol needs.
    const std::string folder = UserDataFolder();
    // An empty user data folder gives an empty macro name list and skips the file read.
    macroNames_ = folder.empty() ? std::vector<std::string>{}
                                 : profile::ReadMacroNames(folder + "macro.config");
    Json::Value document;
    // If the file cannot be parsed or has the wrong shape, modeValues_ keeps its old contents,
    // because it is cleared only after every check passes.
    if (profile::JsonFileStore().ParseJsonFile(DefaultDataFolder() + "default_light.json",
                                               document) != profile::JsonStatus::Ok) {
        return;
    }
    const Json::Value& lists = document["DefaultLightName"];
    if (!lists.isArray() || deviceIndex_ < 0 ||
        static_cast<Json::ArrayIndex>(deviceIndex_) >= lists.size() ||
        !lists[static_cast<Json::ArrayIndex>(deviceIndex_)].isArray()) {
        return;
    }
    modeValues_.clear();
    for (const Json::Value& item : lists[static_cast<Json::ArrayIndex>(deviceIndex_)]) {
        // Each item's integer "value" is the device's number for the mode at that position.
        // Non-objects and non-integers become -1, so positions stay aligned:
        // [{"value":3},{},{"value":7}] gives {3,-1,7}.
        const Json::Value& v = item.isObject() ? item["value"] : Json::Value::nullSingleton();
        modeValues_.push_back(v.isInt() ? v.asInt() : -1);
    }
}

// ---------------------------------------------------------------- first read

int CVornelKeyboardDevice::ReadDeviceTables() {
    {
        // In receiver mode the attributes come from the receiver's shared pack, otherwise from the
        // direct pack. This check runs before the open check, so the upgrade prompt can go out
        // even when the channel is closed.
        std::shared_ptr<hid::CHidPack> shared =
            commandChannel_.ReceiverMode() ? commandChannel_.ReceiverPack() : nullptr;
        const hid::HidAttributes a =
            shared ? shared->Attributes() : commandChannel_.DirectPack().Attributes();
        const ProductRow& keyboard = ProductOf(ProductKind::Keyboard);
        if (a.vendorId == keyboard.vendorId && a.productId == keyboard.productId &&
            a.versionNumber < kFirstCurrentRelease && mainWindow_ != nullptr) {
            mainWindow_->SendToWindow(kMsgFirmwareUpgrade, a.productId, a.versionNumber);
        }
    }
    if (!commandChannel_.IsOpen()) {
        return hid::kResultNoAnswer;
    }
    DeviceInfoBlock info;
    // The info block comes first because its key count sizes both table reads.
    int result =
        commandChannel_.ChunkedRead(kCmdReadInfo, 0, info.bytes.data(), DeviceInfoBlock::kSize);
    if (!IsOk(result)) {
        return result;
    }
    infoBlock_ = info;
    const int count = info.KeyCount();
    // Three bytes per key for the key table and one for the LED table: 104 keys give reads of 312
    // and 104 bytes.
    if (!commandChannel_.SetTableSize(static_cast<uint32_t>(count) * 3)) {
        return hid::kResultNoAnswer;
    }
    // Read into scratch buffers: a failed read keeps the previous tables.
    std::array<uint8_t, 512> defaults{};
    std::array<uint8_t, 512> leds{};
    result = commandChannel_.ChunkedRead(kCmdReadKeyTable, 0, defaults.data(),
                                         static_cast<uint32_t>(count) * 3);
    if (!IsOk(result)) {
        return result;
    }
    result =
        commandChannel_.ChunkedRead(kCmdReadLedTable, 0, leds.data(), static_cast<uint32_t>(count));
    if (!IsOk(result)) {
        return result;
    }
    // The tables and the key count are committed only after both reads succeed.
    keyDefaults_ = defaults;
    keyLeds_ = leds;
    maps_.keyCount = count;
    BuildKeyMaps();
    return hid::kResultOk;
}

void CVornelKeyboardDevice::BuildKeyMaps() {
    // The key count is capped at kMaxDeviceKeys. The maps are then copied into the atomics, which
    // KeyToDeviceIndex, KeyToLed and OnKeyEvent read without a lock.
    maps_ = device::BuildKeyMaps(keyDefaults_.data(), keyLeds_.data(),
                                 std::min(maps_.keyCount, kMaxDeviceKeys));
    for (int j = 0; j < kKeyButtons; ++j) {
        const auto i = static_cast<size_t>(j);
        sharedDeviceIndex_[i].store(maps_.deviceIndex[i]);
        sharedLed_[i].store(maps_.led[i]);
    }
}

int CVornelKeyboardDevice::KeyToDeviceIndex(int keyButton) const {
    // A key button outside 0..kKeyButtons-1 reports kUnmappedKey, 255, as the header states.
    return keyButton >= 0 && keyButton < kKeyButtons
               ? sharedDeviceIndex_[static_cast<size_t>(keyButton)].load()
               : kUnmappedKey;
}

int CVornelKeyboardDevice::KeyToLed(int keyButton) const {
    return keyButton >= 0 && keyButton < kKeyButtons
               ? sharedLed_[static_cast<size_t>(keyButton)].load()
               : kUnmappedKey;
}

// ---------------------------------------------------------------- settings record

int CVornelKeyboardDevice::ReadLightRecord() {
    // The sync hold is released even when the channel turns out to be closed.
    commandChannel_.SetLightSyncHold(false);
    if (!commandChannel_.IsOpen()) {
        return hid::kResultNoAnswer;
    }
    uint8_t slot = 0;
    // The first one-byte read at offset 0 gives the active slot. The record is then read at slot *
    // kSlotStride, so slot 2 is read at offset 2 * kSlotStride.
    int result = commandChannel_.ChunkedRead(kCmdReadSettings, 0, &slot, 1);
    std::array<uint8_t, DeviceLightRecord::kSize> record{};
    if (IsOk(result)) {
        result =
            commandChannel_.ChunkedRead(kCmdReadSettings, slot * DeviceLightRecord::kSlotStride,
                                        record.data(), DeviceLightRecord::kSize);
    }
    if (!IsOk(result)) {
        // Nothing read: the live state and the profile keep their settings.
        return result;
    }
    // The previous live state is kept before it is overwritten.
    previousLight_ = deviceLight_;
    deviceLight_[device_light::kSlot] = slot;
    record[0] = slot;
    rawRecord_ = record;
    // Byte 1 holds the device's mode number, and its position in modeValues_ is stored instead.
    // With {3,-1,7}, a device value of 7 becomes 2. If the value is not in the table, the raw
    // number stays and index is -1.
    const int index = ModeIndexOf(modeValues_, record[1]);
    if (index >= 0) {
        rawRecord_[1] = static_cast<uint8_t>(index);
    }
    // This copy is later passed to DeviceLightRecord::Build, so its byte 26 goes out as 0.
    rawRecord_[26] = 0;

    namespace dl = device_light;
    deviceLight_[dl::kMode] = rawRecord_[1];
    deviceLight_[dl::kBrightness] = rawRecord_[2];
    // Speed is the only field converted from the device's encoding; the others are copied as they
    // are.
    deviceLight_[dl::kSpeed] = DeviceLightRecord::SpeedFromDevice(rawRecord_[3]);
    deviceLight_[dl::kDirection] = rawRecord_[4];
    deviceLight_[dl::kMultiColour] = rawRecord_[5];
    deviceLight_[dl::kRed] = rawRecord_[6];
    deviceLight_[dl::kGreen] = rawRecord_[7];
    deviceLight_[dl::kBlue] = rawRecord_[8];
    deviceLight_[dl::kZoneMode] = rawRecord_[18];
    deviceLight_[dl::kCustomGroup] = rawRecord_[25];
    deviceLight_[dl::kBackgroundOff] = rawRecord_[16];

    // 0xFE (the program drives the LEDs) and values the mode table lacks
    // keep the mode the program already has.
    const uint8_t previousMode = currentLight_.SelectItem;
    // When the mode is kept, currentLight_.SelectItem stays unchanged and deviceLight_ shows
    // previousMode.
    if (deviceLight_[dl::kMode] == DeviceLightRecord::kProgramDriven || index < 0) {
        deviceLight_[dl::kMode] = previousMode;
    } else {
        currentLight_.SelectItem = deviceLight_[dl::kMode];
    }
    currentLight_.Light = deviceLight_[dl::kBrightness];
    currentLight_.Speed = deviceLight_[dl::kSpeed];
    currentLight_.Fx = deviceLight_[dl::kDirection];
    currentLight_.MultiColor = deviceLight_[dl::kMultiColour];
    currentLight_.Red = deviceLight_[dl::kRed];
    currentLight_.Green = deviceLight_[dl::kGreen];
    currentLight_.Blue = deviceLight_[dl::kBlue];
    currentLight_.ZZCCLedMode = deviceLight_[dl::kZoneMode];
    currentLight_.CustomGroup = deviceLight_[dl::kCustomGroup];
    currentLight_.CloseBkLight = deviceLight_[dl::kBackgroundOff];
    // Only the preview mode changes here; currentLight_.SelectItem keeps the mode that was read.
    if (currentLight_.CloseBkLight == 1) {
        deviceLight_[dl::kMode] = 17;  // the preview of a dark keyboard
    }
    // The preview restarts on a mode change, and always for mode 19.
    if ((deviceLight_[dl::kMode] != previousMode || deviceLight_[dl::kMode] == 19) &&
        lighting_ != nullptr) {
        lighting_->RestartPreview(*this, deviceLight_[dl::kMode]);
    }

    // Bytes 19 to 21 carry the system settings.
    systemStages_.Key6Flag = rawRecord_[20];
    systemStages_.WinFlag = rawRecord_[21];
    systemStages_.WFlag = rawRecord_[19];
    profile_.SetSystemStages(systemStages_);
    // Every successful read overwrites the profile's lighting and system settings and saves them.
    // A return of slot 0 is a valid slot, not a failure.
    profile_.SetLightInfo(currentLight_);
    profile_.Save();
    return slot;
}

int CVornelKeyboardDevice::SendLightRecord(int slot, int value, int, int, int) {
    // Slots above 255 are refused before anything is read.
    if (slot < 0 || slot > 255) {
        return hid::kResultNoAnswer;
    }
    const profile::KeyboardSystemStages stages = profile_.GetSystemStages();
    // The record is built from the profile data, not from currentLight_, so whatever the profile
    // holds at call time is what gets sent.
    const profile::LightInfo light = profile_.GetLightInfo();
    uint8_t modeValue = 0;
    // The stored mode position is mapped back to the device's number: with {3,-1,7}, position 2
    // sends 7.
    if (!ModeValueOf(modeValues_, light.SelectItem, modeValue)) {
        // A mode the device has no number for is never sent.
        return hid::kResultNoAnswer;
    }
    const DeviceLightRecord record =
        DeviceLightRecord::Build(static_cast<uint8_t>(value), modeValue, light, stages, rawRecord_);
    // The record is written at slot * kSlotStride, the same layout ReadLightRecord reads.
    return commandChannel_.ChunkedWrite(
        kCmdWriteSettings, static_cast<uint32_t>(slot) * DeviceLightRecord::kSlotStride,
        record.bytes.data(), DeviceLightRecord::kSize);
}

// ---------------------------------------------------------------- lifecycle

void CVornelKeyboardDevice::OnConnected() {
    // The return codes are ignored, so every step runs even if an earlier one failed. The settings
    // record is read after the profile loads, so the device's lighting replaces the profile's and
    // is saved.
    ReadDeviceTables();
    LoadActiveProfile();
    ReadLightRecord();
    RefreshPage();
    // The owed flags are set by earlier failed downloads. Macros go before keys, and the key table
    // is always sent from base 0.
    if (DownloadOwed()) {
        // Half a key table or macro image calls the wrong functions: the
        // whole of both goes again.
        const int macros = SendMacros(CollectMacroRefs());
        const int keys = SendStoredKeyAssignments(0);
        platform::DebugOutputF("download broken off earlier, sent again: macros %d, keys %d",
                               macros, keys);
    }
    if (lighting_ != nullptr) {
        // The light thread starts only after the state above has been read.
        lighting_->StartLightThread(*this);
    }
}

void CVornelKeyboardDevice::OnResync() {
    // Event 0xA402 sets this flag. The profile name changes only when the reloaded list names a
    // selection, and the flag is cleared only after the profile has loaded.
    if (resyncProfile_.load() != 0) {
        if (view_ != nullptr) {
            const std::string selected = view_->ReloadProfileList();
            if (!selected.empty()) {
                profileName_ = selected;
            }
        }
        LoadActiveProfile();
        resyncProfile_.store(0);
    }
    ReadLightRecord();
    RefreshPage();
}

// Loads the profile at the bound path and refreshes the key list, lighting and system settings
// from it. Always returns 1.
int CVornelKeyboardDevice::LoadActiveProfile() {
    BindProfilePaths();
    profile_.LoadProfile(profile_.GetProfilePath());
    keyList_ = profile_.GetKeyList();
    ApplyLighting();
    systemStages_ = profile_.GetSystemStages();
    return 1;
}

void CVornelKeyboardDevice::RestoreDefaults() {
    // The default data replaces the in-memory profile, and SaveProfile is then called before the
    // page is redrawn.
    profile_.LoadProfile(profile_.GetDefaultDataPath());
    keyList_ = profile_.GetKeyList();
    ApplyLighting();
    systemStages_ = profile_.GetSystemStages();
    SaveProfile();
    RefreshPage();
}

void CVornelKeyboardDevice::RefreshPage() {
    // The name lists are reloaded first so captions and mode lists are current. The custom group
    // is selected even without a view.
    LoadNameLists();
    RefreshKeyLabels();
    if (view_ != nullptr) {
        view_->ShowLight(currentLight_, audioLight_);
    }
    if (lighting_ != nullptr) {
        lighting_->SelectCustomGroup(*this, currentLight_.CustomGroup);
    }
    if (view_ == nullptr) {
        return;
    }
    view_->ShowSystemSettings(systemStages_);
}

// ---------------------------------------------------------------- key assignments

std::string CVornelKeyboardDevice::Translate(const std::string& id) const {
    return view_ != nullptr ? view_->Translate(id) : id;
}

std::string CVornelKeyboardDevice::AssignmentName(const profile::KeyAssignment& a) const {
    // An assignment whose code1 and code2 are both 0 is shown as the translated "close_text".
    // Otherwise the view's name is used, with the hex caption as the last resort.
    if (a.code1 == 0 && a.code2 == 0) {
        return Translate("close_text");
    }
    std::string name = view_ != nullptr ? view_->AssignmentName(a) : std::string();
    return name.empty() ? HexName(a) : name;
}

void CVornelKeyboardDevice::RefreshKeyLabels() {
    if (view_ == nullptr) {
        return;
    }
    const std::string keySet = Translate("Key_Set");
    // At most kKeyButtons labels are set. The last argument is true when a key's code differs from
    // its default.
    const size_t n = std::min<size_t>(keyList_.size(), kKeyButtons);
    for (size_t j = 0; j < n; ++j) {
        const profile::KeyListEntry& e = keyList_[j];
        view_->SetKeyLabel(static_cast<int>(j), AssignmentName(e.DefaultAssignment),
                           keySet + AssignmentName(e.Assignment),
                           CodeOf(e.Assignment) != CodeOf(e.DefaultAssignment));
    }
}

void CVornelKeyboardDevice::SelectKey(int i) {
    // An out-of-range index is still stored; SetSelectedKeyAssignment then ignores it.
    selectedKey_ = i;
    if (view_ != nullptr && i >= 0 && static_cast<size_t>(i) < keyList_.size()) {
        view_->ShowKeyAssignment(keyList_[static_cast<size_t>(i)]);
    }
}

void CVornelKeyboardDevice::SelectFunctionPage(int type) {
    CVornelUSBDevice::SelectFunctionPage(type);
    // Key button 110 is enabled on page type 1 and disabled on type 2. Other page types leave it
    // as it is.
    if (view_ != nullptr && (type == 1 || type == 2)) {
        view_->SetKeyEnabled(110, type == 1);  // the Fn key
    }
}

void CVornelKeyboardDevice::SetSelectedKeyAssignment(const profile::KeyListEntry& entry) {
    if (selectedKey_ < 0 || static_cast<size_t>(selectedKey_) >= keyList_.size()) {
        return;
    }
    // The profile is given the whole updated list, not just the one entry.
    keyList_[static_cast<size_t>(selectedKey_)] = entry;
    profile_.SetKeyList(keyList_);
}

void CVornelKeyboardDevice::SetKeyListAll(const std::vector<profile::KeyListEntry>& list) {
    keyList_ = list;
    profile_.SetKeyList(keyList_);
}

void CVornelKeyboardDevice::SetScratchKeyListAll(const std::vector<profile::KeyListEntry>& list) {
    scratchKeyList_ = list;
    profile_.SetScratchKeyList(scratchKeyList_);
}

void CVornelKeyboardDevice::ValidateMacroKeys() {
    LoadNameLists();
    // A macro list that exists but cannot be read says nothing about which
    // macros are gone: keep the assignments.
    if (!ReadMacroList(UserDataFolder()).broken) {
        // A macro index at or past the number of names resets the key to its default: with 3
        // macros, a key calling macro 5 goes back to its default.
        const size_t n = macroNames_.size();
        bool changed = false;
        for (profile::KeyListEntry& e : keyList_) {
            if (e.Assignment.IsMacro() && e.Assignment.code1 >= n) {
                e.Assignment = e.DefaultAssignment;
                changed = true;
            }
        }
        if (changed) {
            SetKeyListAll(keyList_);
            RefreshKeyLabels();
        }
    }
    // The names are reloaded again after the keys may have changed.
    LoadNameLists();
}

bool CVornelKeyboardDevice::KeysUseMacro(int index) const {
    return std::any_of(keyList_.begin(), keyList_.end(), [index](const profile::KeyListEntry& e) {
        return e.Assignment.IsMacro() && e.Assignment.code1 == index;
    });
}

bool CVornelKeyboardDevice::RemoveMacroFromKeys(int index, bool* filesWritten) {
    std::vector<std::string> others;
    if (profileBar_ != nullptr) {
        const std::string current = profile_.GetProfilePath();
        // The other profiles are every non-empty path from the profile bar except the current
        // profile's own file.
        for (std::string& path : profileBar_->ProfileFilePaths()) {
            if (!path.empty() && path != current) {
                others.push_back(std::move(path));
            }
        }
    }
    const bool written = profile_.RemoveMacroReferences(index, others);
    if (filesWritten != nullptr) {
        *filesWritten = written;
    }
    // A failed write of another profile is logged and reported, but the current keys are still
    // renumbered.
    if (!written) {
        platform::DebugOutputF("macro %d: a profile's keys could not be renumbered", index);
    }
    std::vector<profile::KeyListEntry> keys = keyList_;
    // Renumbering works on a copy, and the list and profile are replaced only when it reports that
    // a current key changed.
    if (!profile::CBasicProfiledata::RenumberMacroReferences(keys, index)) {
        return false;
    }
    SetKeyListAll(keys);
    return true;
}

std::vector<int> CVornelKeyboardDevice::CollectMacroRefs() {
    const MacroList macros = ReadMacroList(UserDataFolder());
    // The macro count bounds which macro indices count as references.
    return device::CollectMacroRefs(maps_, keyList_, static_cast<int>(macros.guids.size()));
}

int CVornelKeyboardDevice::SendKeyAssignments(const std::vector<profile::KeyListEntry>& list) {
    return SendKeyAssignments(0, list);
}

int CVornelKeyboardDevice::SendKeyAssignments(int base,
                                              const std::vector<profile::KeyListEntry>& list) {
    if (!commandChannel_.IsOpen()) {
        return hid::kResultNoAnswer;
    }
    // Only base 0 is accepted; any other base returns kResultBadBase without a transfer.
    if (base != 0) {
        return kResultBadBase;
    }
    DeviceInfoBlock info;
    // The info block is read again on every send. If the device's key count no longer matches the
    // maps built at connect time, nothing is written.
    const int result =
        commandChannel_.ChunkedRead(kCmdReadInfo, 0, info.bytes.data(), DeviceInfoBlock::kSize);
    if (!IsOk(result)) {
        return result;
    }
    infoBlock_ = info;
    // The table must fit the device and match the maps it is built from.
    const int count = info.KeyCount();
    if (count > kMaxDeviceKeys || count != maps_.keyCount) {
        return hid::kResultNoAnswer;
    }
    const MacroList macros = ReadMacroList(UserDataFolder());
    const std::vector<uint8_t> table =
        BuildKeyTable(maps_, keyDefaults_.data(), list, static_cast<int>(macros.guids.size()));
    const int written = commandChannel_.ChunkedWrite(kCmdWriteKeyTable, 0, table.data(),
                                                     static_cast<uint32_t>(table.size()));
    // A failed write leaves keysOwed_ set for the next connect, and a successful one clears it.
    keysOwed_ = !IsOk(written);
    return written;
}

int CVornelKeyboardDevice::SendStoredKeyAssignments(int base) {
    return SendKeyAssignments(base, keyList_);
}

int CVornelKeyboardDevice::SendMacros(const std::vector<int>& list) {
    // Refreshing the info block is best effort: if it fails, the old macro capacity is used.
    if (commandChannel_.IsOpen()) {
        DeviceInfoBlock info;
        if (IsOk(commandChannel_.ChunkedRead(kCmdReadInfo, 0, info.bytes.data(),
                                             DeviceInfoBlock::kSize))) {
            infoBlock_ = info;
        }
    }
    const std::string folder = UserDataFolder();
    const MacroList macros = ReadMacroList(folder);
    // An unreadable macro list returns 0 and leaves macrosOwed_ as it was.
    if (!macros.ok) {
        return 0;
    }
    if (list.empty()) {
        // No key calls a macro: what the macro memory holds does not matter.
        macrosOwed_ = false;
        return 0;
    }
    std::vector<std::vector<macro::MacroEvent>> events;
    events.reserve(list.size());
    for (int entry : list) {
        // The whole list is checked while loading, before any write, so a bad entry sends nothing.
        if (entry < 0 || static_cast<size_t>(entry) >= macros.guids.size()) {
            return hid::kResultWriteFailed;  // not a macro of this list: nothing sent
        }
        const std::string& guid = macros.guids[static_cast<size_t>(entry)];
        // A guid that does not give a plain file name contributes an empty macro, which keeps the
        // later entries at their positions.
        events.push_back(platform::IsPlainFileName(guid + ".mac")
                             ? macro::LoadMacroFile(folder + guid + ".mac")
                             : std::vector<macro::MacroEvent>{});
    }
    const size_t size = MacroImage::SizeFor(events);
    // An image too large for the device returns its size. Likewise, a macro with too many events
    // returns its event count. Both are non-zero, nothing is written and macrosOwed_ is unchanged.
    if (size > static_cast<size_t>(infoBlock_.MacroCapacity())) {
        return static_cast<int>(size);
    }
    for (const auto& m : events) {
        if (m.size() > MacroImage::kMaxEvents) {
            return static_cast<int>(m.size());
        }
    }
    const std::vector<uint8_t> image = MacroImage::Build(events);
    const int result = commandChannel_.ChunkedWrite(kCmdWriteMacros, 0, image.data(),
                                                    static_cast<uint32_t>(image.size()));
    // macrosOwed_ is cleared only by a write that succeeds.
    macrosOwed_ = !IsOk(result);
    if (IsOk(result)) {
        return 0;
    }
    // 0 means success to the callers: a transfer that got no answer is a
    // failed write.
    return result < 0 ? result : hid::kResultWriteFailed;
}

// ---------------------------------------------------------------- system settings

void CVornelKeyboardDevice::SetSystemStagesAll(const profile::KeyboardSystemStages& stages) {
    // Keeps the live copy and the profile in step.
    systemStages_ = stages;
    profile_.SetSystemStages(stages);
}

void CVornelKeyboardDevice::SetAudioLight(const profile::AudioLightInfo& audio) {
    CVornelUSBDevice::SetAudioLight(audio);
    profile_.SetAudioLightInfo(audio);
}

// ---------------------------------------------------------------- link and battery

bool CVornelKeyboardDevice::LinkQuery() {
    uint8_t keyboardLink = 0;
    uint8_t mouseLink = 0;
    // A wired keyboard is always treated as reachable.
    if (!commandChannel_.ReceiverMode()) {
        return true;
    }
    // Only this keyboard's own link byte counts: a linked mouse alone does
    // not make the keyboard reachable.
    return IsOk(commandChannel_.LinkStatus(keyboardLink, mouseLink)) && keyboardLink == 0xFF;
}

int CVornelKeyboardDevice::IsLinkUp() {
    // 1 only for an open channel in receiver mode whose link query succeeds, so a wired keyboard
    // gives 0.
    return commandChannel_.IsOpen() && commandChannel_.ReceiverMode() && LinkQuery() ? 1 : 0;
}

void CVornelKeyboardDevice::PollBattery() {
    if (!commandChannel_.IsOpen()) {
        return;
    }
    platform::DebugOutputF("test count:%d", 1);
    // Nothing is requested while the page is hidden or the link is down.
    if (IsPageHidden() || !LinkQuery()) {
        return;
    }
    const bool receiver = commandChannel_.ReceiverMode();
    if (view_ != nullptr) {
        view_->ShowBatteryWireless(receiver);
    }
    // A kCmdReadStatus request for BatteryStatus::kSize bytes from offset 0.
    auto request = Request(kCmdReadStatus, BatteryStatus::kSize, 0);
    std::array<uint8_t, hid::kReportSize> answer{};
    if (!IsOk(commandChannel_.Command(request.data(), answer.data()))) {
        return;
    }
    if (answer[hid::kByteCommand] != kCmdReadStatus) {
        return;  // someone else's answer: keep what the widget shows
    }
    BatteryStatus status;
    // The status bytes start at kByteData. Byte 3 is then overwritten with the connection kind,
    // and byte 4 goes on to the main window.
    std::memcpy(status.bytes.data(), answer.data() + hid::kByteData, BatteryStatus::kSize);
    status.bytes[3] = receiver ? 1 : 0;
    if (view_ != nullptr) {
        view_->ShowBatteryStatus(status.bytes);
    }
    if (mainWindow_ != nullptr) {
        mainWindow_->SendToWindow(kMsgBatteryRead, status.bytes[4], 0);
    }
}

// ---------------------------------------------------------------- events

void CVornelKeyboardDevice::DispatchEvent(uint16_t code, const uint8_t*, size_t) {
    // Both resync codes schedule a resync after kResyncPeriodMs, and 0xA402 also marks the profile
    // for reloading. 0x05xx is a key going down and 0x06xx a key going up, so 0x0512 reports
    // device key 0x12 going down.
    if (code == 0xA401 || code == 0xA402) {
        if (code == 0xA402) {
            resyncProfile_.store(1);
        }
        platform::DebugOutput(kResyncText);
        RequestResync(kResyncPeriodMs);
    } else if ((code & 0xFF00) == 0x0500) {
        OnKeyEvent(code & 0xFF, 1);
    } else if ((code & 0xFF00) == 0x0600) {
        OnKeyEvent(code & 0xFF, 2);
    }
}

void CVornelKeyboardDevice::OnKeyEvent(int deviceKey, int kind) {
    // kUnmappedKey and anything above it never match a key button.
    if (deviceKey < 0 || deviceKey >= kUnmappedKey) {
        return;
    }
    // Only the first key button whose device index matches is reported. The hooks are called under
    // hooksMutex_, so SetLightingHooks waits until the call returns.
    for (int j = 0; j < kKeyButtons; ++j) {
        if (sharedDeviceIndex_[static_cast<size_t>(j)].load() == deviceKey) {
            std::lock_guard lock(hooksMutex_);
            if (lighting_ != nullptr) {
                lighting_->OnKeyEvent(*this, j, kind);
            }
            return;
        }
    }
}

}  // namespace device
