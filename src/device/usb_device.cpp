/*
 * Implements the shared device base, which maps the page's panel buttons to key and LED numbers
 * and renders lighting previews into an LED colour buffer for the page. It also builds the data
 * and profile file paths and owns the event channel. Configure sets the counts, folder and names
 * that InitPage and the path methods read, so it must come first. The preview methods and
 * PushLedFrame share ledColours_, and the effect code shares the per-LED atomic intensities. The
 * event channel either runs its own reader thread on a direct HID handle or registers a shared
 * receiver handle with ReceiverEventService.
 */
#include "device/usb_device.h"

#include <algorithm>
#include <charconv>

#include "device/receiver_event_service.h"
#include "hid/share_hid_pack_mgr.h"
#include "platform/debug_output.h"
#include "platform/paths.h"
#include "platform/tick_count.h"

namespace device {
namespace {

// A byte-wise, case-insensitive match that requires equal lengths, with each char cast to unsigned
// char before tolower.
bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const size_t n = std::strlen(b);
    if (a.size() != n) {
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

uint32_t ColourWord(LedColour c) {
    return uint32_t{c.r} | uint32_t{c.b} << 8 | uint32_t{c.g} << 16;
}

}  // namespace

// The texts are built once on first use and handed to each thread join as its three outcome
// messages.
const platform::JoinTexts& DeviceThreadJoinTexts() {
    static const platform::JoinTexts texts{
        "线程退出：：对象处于激发状态\n",
        "线程退出：：对象处于非激发状态，超时\n",
        "线程退出：：错误\n",
    };
    return texts;
}

// Splits at the last underscore and needs a non-negative decimal to fill the rest. "key_12" gives
// prefix "key_" and 12, and "light_07" gives 7. "key_", "key_1a" and "key_-3" fail and leave both
// outputs untouched.
bool SplitIndexedName(const std::string& name, std::string& prefix, int& index) {
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos || underscore + 1 >= name.size()) {
        return false;
    }
    const char* first = name.data() + underscore + 1;
    const char* last = name.data() + name.size();
    int value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < 0) {
        return false;
    }
    // The prefix keeps its underscore, which is the form InitPage compares against.
    prefix = name.substr(0, underscore + 1);
    index = value;
    return true;
}

CVornelUSBDevice::CVornelUSBDevice(int defaultDeviceType) : deviceType_(defaultDeviceType) {}

CVornelUSBDevice::~CVornelUSBDevice() {
    ShutdownThreads();
}

// Run by both this destructor and ProfiledDevice's; the service forgets this device before the
// reader thread stops.
void CVornelUSBDevice::ShutdownThreads() {
    ReceiverEventService::Instance().Forget(this);
    StopEventThread();
}

// Layout and counts are set before the folder, index and light config name. SetDeviceIndex is
// virtual, so a profiled device also passes the index to its profile.
void CVornelUSBDevice::Configure(const ProductRow& product) {
    SetPageLayoutName(product.pageLayout);
    SetKeyButtonCount(product.keyCount);
    SetLedCount(product.ledCount);
    SetModelRow(product.barRow);
    SetBatteryWidgetEnabled(product.batteryWidget);
    SetDeviceFolder(product.dataFolder);
    SetDeviceIndex(product.deviceIndex);
    SetLightConfigName(product.lightConfigName);
}

bool CVornelUSBDevice::IsReceiverType(int type) {
    const ProductRow* product = ProductOfType(type);
    // True only when the product row for `type` names that same type as its receiver type; an
    // unknown type gives false.
    return product != nullptr && product->receiverType == type;
}

void CVornelUSBDevice::SetKeyButtonCount(int n) {
    // Clamped to 0..170, so 200 gives 170. Every key's button is reset to -1 (unmapped) until
    // InitPage maps it.
    keyButtonCount_ = std::clamp(n, 0, 170);
    keyButtons_.assign(static_cast<size_t>(keyButtonCount_), -1);
}

void CVornelUSBDevice::SetLedCount(int n) {
    n = std::clamp(n, 0, 170);
    // Buffers are reallocated only when the count changes, but effect records and colours are
    // cleared on every call.
    if (n != ledCount_) {
        ledCount_ = n;
        ledButtons_.assign(static_cast<size_t>(n), -1);
        ledColours_.Resize(static_cast<size_t>(n));
        perLedEffect_.resize(static_cast<size_t>(n));
    }
    for (auto& record : perLedEffect_) {
        record.fill(0);
    }
    ledColours_.Fill(LedColour{});
}

void CVornelUSBDevice::SetBatteryWidgetEnabled(bool enabled) {
    // The flag is kept so that a widget attached later through SetPowerWidget gets the same state.
    batteryWidgetEnabled_ = enabled;
    if (powerWidget_ != nullptr) {
        powerWidget_->SetEnabled(enabled);
    }
}

void CVornelUSBDevice::SetPowerWidget(PowerWidgetView* widget) {
    powerWidget_ = widget;
    if (powerWidget_ != nullptr) {
        powerWidget_->SetEnabled(batteryWidgetEnabled_);
    }
}

void CVornelUSBDevice::SetSlotRecord(const hid::DeviceSlot& record) {
    slotRecord_ = record;
    // The record's device type replaces the one given at construction.
    deviceType_ = record.deviceType;
}

void CVornelUSBDevice::SetLightControl(int state) {
    lightControl_.store(state);
}

void CVornelUSBDevice::InitPage() {
    // A device without a page layout drops every mapping and LED buffer, so KeyButton and
    // LedButton give -1 and PushLedFrame draws nothing.
    if (pageLayoutName_.empty()) {
        keyButtonCount_ = 0;
        ledCount_ = 0;
        ledColours_.Resize(0);
        ledButtons_.clear();
        keyButtons_.clear();
        perLedEffect_.clear();
        return;
    }
    std::vector<std::string> names;
    // If the panel's buttons cannot be listed, the earlier mappings stay and BuildPage is not run.
    if (pageView_ == nullptr || !pageView_->SelectPanelButtons(names)) {
        return;
    }
    // A button's number is its position in `names`. Names that fall outside the key and LED
    // counts, or that are not of the form prefix_number, are ignored.
    for (size_t button = 0; button < names.size(); ++button) {
        std::string prefix;
        int n = 0;
        if (!SplitIndexedName(names[button], prefix, n)) {
            continue;
        }
        if (EqualsIgnoringCase(prefix, "key_") && n < keyButtonCount_) {
            keyButtons_[static_cast<size_t>(n)] = static_cast<int>(button);
        } else if (EqualsIgnoringCase(prefix, "light_") && n < ledCount_) {
            ledButtons_[static_cast<size_t>(n)] = static_cast<int>(button);
            pageView_->SetButtonColour(static_cast<int>(button), 0xFF, 255);
            pageView_->SetIndicatorColour(0xFFFFFF, 255);
        }
    }
    BuildPage();
}

void CVornelUSBDevice::BuildPage() {
    if (profileBar_ == nullptr) {
        return;
    }
    profileBar_->SetDeviceType(deviceType_);
    profileBar_->SetProfilePaths(UserDataFolder(), DefaultDataFile());
    profileBar_->LoadProfileList();
    profileBar_->SelectTabOption(1);
    const std::string selected = profileBar_->GetCurrentProfileUUID();
    // An empty selection keeps the device's earlier profile name.
    if (!selected.empty()) {
        profileName_ = selected;
    }
}

int CVornelUSBDevice::KeyButton(int n) const {
    // Out-of-range or unmapped numbers give -1.
    return n >= 0 && n < static_cast<int>(keyButtons_.size()) ? keyButtons_[static_cast<size_t>(n)]
                                                              : -1;
}

int CVornelUSBDevice::LedButton(int n) const {
    return n >= 0 && n < static_cast<int>(ledButtons_.size()) ? ledButtons_[static_cast<size_t>(n)]
                                                              : -1;
}

PreviewLight CVornelUSBDevice::PreviewLightOf() const {
    // A snapshot of the live light; the preview colour is always fully opaque (255).
    PreviewLight p;
    p.direction = currentLight_.Fx;
    p.multiColour = currentLight_.MultiColor;
    p.brightness = currentLight_.Light;
    p.speed = currentLight_.Speed;
    p.colour = {currentLight_.Red, currentLight_.Green, currentLight_.Blue, 255};
    return p;
}

void CVornelUSBDevice::PreviewBreathWheel() {
    device::PreviewBreathWheel(PreviewLightOf(), counters_, ledColours_);
}
void CVornelUSBDevice::PreviewBreathFourColours() {
    device::PreviewBreathFourColours(PreviewLightOf(), counters_, ledColours_);
}
void CVornelUSBDevice::PreviewStatic() {
    device::PreviewStatic(PreviewLightOf(), ledColours_);
}
void CVornelUSBDevice::PreviewSpectrum() {
    device::PreviewSpectrum(PreviewLightOf(), counters_, ledColours_);
}
void CVornelUSBDevice::PreviewBlink() {
    // Unlike the other previews, the blink previews are also given the current tick count.
    device::PreviewBlink(PreviewLightOf(), counters_, platform::TickCount(), ledColours_);
}
void CVornelUSBDevice::PreviewBlinkFourColours() {
    device::PreviewBlinkFourColours(PreviewLightOf(), counters_, platform::TickCount(),
                                    ledColours_);
}
void CVornelUSBDevice::PreviewOff() {
    device::PreviewOff(ledColours_);
}

void CVornelUSBDevice::PushLedFrame() {
    // Nothing is drawn while light control is 0 or no page is attached. LEDs with no button, or
    // with a hidden one, are skipped.
    if (lightControl_.load() == 0 || pageView_ == nullptr) {
        return;
    }
    for (int i = 0; i < ledCount_; ++i) {
        const int button = ledButtons_[static_cast<size_t>(i)];
        if (button < 0 || !pageView_->IsButtonVisible(button)) {
            continue;
        }
        const LedColour c = ledColours_.Get(static_cast<size_t>(i));
        pageView_->SetButtonColour(button, ColourWord(c), c.alpha);
    }
}

void CVornelUSBDevice::SetLedColour(int i, LedColour colour) {
    // Negative indexes are ignored here, and GetLedColour gives a default colour for them.
    if (i >= 0) {
        ledColours_.Set(static_cast<size_t>(i), colour);
    }
}

LedColour CVornelUSBDevice::GetLedColour(int i) const {
    return i >= 0 ? ledColours_.Get(static_cast<size_t>(i)) : LedColour{};
}

void CVornelUSBDevice::DecayLed(int led, int kind) {
    // Relaxed order: each LED's intensity is read and written on its own, with no ordering against
    // other data.
    if (led >= 0 && led < static_cast<int>(ledIntensity_.size())) {
        auto& v = ledIntensity_[static_cast<size_t>(led)];
        v.store(DecayStep(v.load(std::memory_order_relaxed), kind), std::memory_order_relaxed);
    }
}

void CVornelUSBDevice::FlashRingLeds() {
    for (size_t i = 0; i <= 8; ++i) {
        if (ringBuffer_[i] != 0) {
            ledIntensity_[i].store(255, std::memory_order_relaxed);
        }
    }
}

void CVornelUSBDevice::RotateRing(int direction) {
    // Any nonzero direction is passed as true.
    ringBuffer_.Rotate(direction != 0);
}

void CVornelUSBDevice::ClearEffectBuffers() {
    for (auto& v : ledIntensity_) {
        v.store(0, std::memory_order_relaxed);
    }
    ringBuffer_.Clear();
}

uint8_t CVornelUSBDevice::LedIntensity(int led) const {
    return led >= 0 && led < static_cast<int>(ledIntensity_.size())
               ? ledIntensity_[static_cast<size_t>(led)].load(std::memory_order_relaxed)
               : 0;
}

void CVornelUSBDevice::SetLedIntensity(int led, uint8_t value) {
    if (led >= 0 && led < static_cast<int>(ledIntensity_.size())) {
        ledIntensity_[static_cast<size_t>(led)].store(value, std::memory_order_relaxed);
    }
}

void CVornelUSBDevice::SelectFunctionPage(int type) {
    // The option button is told only when the page change turns the preview from unlit to lit, not
    // on every selection.
    const bool litBefore = PreviewShowsLights();
    functionPage_ = type;
    if (!litBefore && PreviewShowsLights() && optionButton_ != nullptr)
        optionButton_->PreviewMayShow();
    if (pageView_ == nullptr) {
        return;
    }
    const FunctionTabs tabs = FunctionTabsFor(type, deviceType_);
    pageView_->SelectFunctionTabs(tabs.tabA, tabs.tabB);
}

std::string CVornelUSBDevice::UserDataFolder() const {
    const std::string base = platform::UserDataFolder();
    // Empty when there is no user data folder or the device folder is not a plain file name.
    // Otherwise the folder is created and returned with a trailing slash.
    if (base.empty() || !platform::IsPlainFileName(deviceFolder_)) {
        return {};
    }
    const std::string folder = base + deviceFolder_ + "/";
    platform::MakeFolders(folder);
    return folder;
}

std::string CVornelUSBDevice::DefaultDataFolder() {
    return platform::ProgramFolder() + "DefaultData/";
}

std::string CVornelUSBDevice::DefaultDataFile() const {
    return DefaultDataFolder() + deviceFolder_ + ".Json";
}

std::string CVornelUSBDevice::ProfileFile() const {
    const std::string folder = UserDataFolder();
    // With a user folder "U/KB/" and the profile name "abc", the path is "U/KB/abc.Json". An empty
    // folder, or a name that is not a plain file name, gives an empty path.
    return folder.empty() || !platform::IsPlainFileName(profileName_)
               ? std::string()
               : folder + profileName_ + ".Json";
}

std::string CVornelUSBDevice::LightConfigFile() const {
    const std::string folder = UserDataFolder();
    return folder.empty() || !platform::IsPlainFileName(lightConfigName_)
               ? std::string()
               : folder + lightConfigName_ + ".config";
}

bool ReadEventReport(hid::CHidPack& pack, uint8_t* report, uint32_t size, uint32_t& got,
                     const platform::StopEvent& stop) {
    // The stop event ends the read, so an idle listener wakes only this
    // often; a read that fails at once (an unplugged device) backs off
    // instead of spinning.
    constexpr uint32_t kReadMs = 2000;
    constexpr auto kBackOff = std::chrono::milliseconds(100);
    // The back-off only follows a failure that came back in under 50 ms. A failure after 1 ms
    // waits up to 100 ms on the stop event, while a 2000 ms timeout loops straight back.
    const auto start = std::chrono::steady_clock::now();
    if (pack.ReadReport(report, size, got, kReadMs, stop)) {
        return true;
    }
    if (std::chrono::steady_clock::now() - start < kBackOff / 2) {
        stop.Wait(kBackOff);
    }
    return false;
}

void CVornelUSBDevice::StopEventThread() {
    if (!eventThread_.Started()) {
        return;
    }
    // Ending the read first and freeing the handle's capabilities only once
    // the thread is joined: the thread decodes reports with them.
    eventChannel_.DirectPack().Shutdown();
    eventThread_.StopAndJoin(kEventThreadJoin, DeviceThreadJoinTexts());
}

void CVornelUSBDevice::CloseEventChannel() {
    StopEventThread();
    {
        // The transfer lock and the receiver lock are taken one after the other, never both at
        // once.
        std::lock_guard lock(eventChannel_.TransferLock());
        eventChannel_.DirectPack().Close();
        eventChannel_.SetOpen(false);
    }
    {
        std::lock_guard lock(eventChannel_.ReceiverLock());
        eventChannel_.SetReceiverPack(nullptr);
        eventChannel_.SetReceiverMode(false);
    }
    ReceiverEventService::Instance().Forget(this);
}

bool CVornelUSBDevice::OpenEventChannel(const std::string& path, int type) {
    // Any earlier thread, handle and receiver registration is closed first, so each open starts
    // from a stopped thread.
    CloseEventChannel();
    if (!IsReceiverType(type)) {
        bool opened = false;
        {
            std::lock_guard lock(eventChannel_.TransferLock());
            opened = eventChannel_.DirectPack().Open(path, true, true, true, false);
            eventChannel_.SetOpen(opened);
        }
        if (!opened) {
            return false;
        }
        eventThread_.Start(
            [this](const platform::StopEvent& stop) {
                std::array<uint8_t, 64> report{};
                // Each pass reads into the same 64-byte buffer. While the channel is closed, the
                // loop waits in 100 ms steps until it reopens or stop is set.
                while (!stop.IsSet()) {
                    uint32_t got = 0;
                    if (!eventChannel_.IsOpen()) {
                        stop.Wait(std::chrono::milliseconds(100));
                        continue;
                    }
                    if (!ReadEventReport(eventChannel_.DirectPack(), report.data(), report.size(),
                                         got, stop)) {
                        continue;
                    }
                    platform::DebugOutput("接收到自动添加设备的同步信息要求  TEST");
                    DispatchEvent(EventCodeOf(report.data(), got), report.data(), got);
                }
                platform::DebugOutput(EventThreadExitText());
            },
            "qx70-events");
        return true;
    }
    // Receiver types get their handle per path from the shared manager, and it is opened here only
    // if it is not already open.
    std::shared_ptr<hid::CHidPack> pack = hid::CShareHidPackMgr::Instance().Get(path);
    if (!pack) {
        return false;
    }
    bool opened = false;
    {
        std::lock_guard lock(eventChannel_.ReceiverLock());
        eventChannel_.SetReceiverPack(pack);
        opened = pack->IsOpen() || pack->Open(path, true, true, true, false);
        eventChannel_.SetReceiverMode(opened);
    }
    if (!opened) {
        return false;
    }
    // Type 9 registers as a keyboard and every other receiver type as a mouse; the result is the
    // service's own.
    const int kind = (type == 9) ? ReceiverEventService::kKeyboard : ReceiverEventService::kMouse;
    return ReceiverEventService::Instance().Register(kind, this);
}

uint16_t CVornelUSBDevice::EventCodeOf(const uint8_t* report, size_t length) {
    return DeviceEventCode(report, length);
}

// The base ignores every event.
void CVornelUSBDevice::DispatchEvent(uint16_t, const uint8_t*, size_t) {}

void CVornelUSBDevice::RequestResync(int periodMs) {
    // Without an option button, no resync timer starts.
    if (optionButton_ != nullptr) {
        optionButton_->StartTimer(kTimerResync, periodMs);
    }
}

int CVornelUSBDevice::SendLinkKeepAlive() {
    // Only a mouse receiver target gets a keep-alive; any other target gives kResultNoAnswer
    // without sending anything.
    return commandChannel_.ReceiverTarget() == hid::kTargetMouse ? commandChannel_.KeepAlive()
                                                                 : hid::kResultNoAnswer;
}

}  // namespace device
