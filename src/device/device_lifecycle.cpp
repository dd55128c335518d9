/*
 * Tracks which device and list entry belong to each bar row, and turns slot arrivals, removals and
 * receiver link changes into opening, switching and releasing each device's command channel. A
 * slot event enters through OnDeviceArrived or OnDeviceRemoved, is sorted by its product's kind,
 * and ends in Attach, AttachThroughReceiver, ConnectionSwitch, DeviceLost or Release. The shared
 * state is the slot list, the keyboard-linked flag, the mouse-linked flag held by the slot list,
 * and the receiver's command and consumer paths. ReceiverLinkPoll reschedules itself through the
 * window, and it stops once the receiver's command path has been cleared.
 */
#include "device/device_lifecycle.h"

#include "hid/share_hid_pack_mgr.h"
#include "platform/debug_output.h"

namespace device {

DeviceLifecycle::DeviceLifecycle(hid::DeviceSlotList& slots, LifecycleWindow& window)
    : slots_(slots), window_(window) {}

DeviceLifecycle::~DeviceLifecycle() = default;

// Rows outside the table are ignored, so binding never grows it.
void DeviceLifecycle::BindModel(int row, CVornelUSBDevice* device, LifecycleEntry* entry) {
    if (row >= 0 && row < static_cast<int>(devices_.size())) {
        devices_[static_cast<size_t>(row)] = device;
        entries_[static_cast<size_t>(row)] = entry;
    }
}

CVornelUSBDevice* DeviceLifecycle::Device(int row) const {
    return row >= 0 && row < static_cast<int>(devices_.size()) ? devices_[static_cast<size_t>(row)]
                                                               : nullptr;
}

LifecycleEntry* DeviceLifecycle::Entry(int row) const {
    return row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[static_cast<size_t>(row)]
                                                               : nullptr;
}

// The first row whose entry is both shown and selected; -1 when there is none, which Device and
// Entry turn into nullptr.
int DeviceLifecycle::CurrentRow() const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i] != nullptr && entries_[i]->IsShown() && entries_[i]->IsSelected()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CVornelUSBDevice* DeviceLifecycle::CurrentDevice() const {
    return Device(CurrentRow());
}

bool DeviceLifecycle::AnyEntryShown() const {
    for (const LifecycleEntry* e : entries_) {
        if (e != nullptr && e->IsShown()) {
            return true;
        }
    }
    return false;
}

namespace {

// The slot that pairs a keyboard or mouse slot with the receiver.
int PartnerOf(const hid::DeviceSlot& slot, const ProductRow& product) {
    // A keyboard product takes the slot's keyboard partner; every other kind takes its mouse
    // partner.
    return product.kind == ProductKind::Keyboard ? slot.keyboardPartner : slot.mousePartner;
}

}  // namespace

// A slot behind the receiver stands for the wired slot of its device.
int DeviceLifecycle::IdentitySlot(const hid::DeviceSlot& slot, int index) const {
    // Returns the partner slot only when the slot is linked and has the product's receiver type;
    // otherwise it returns the slot's own index. An unknown type also gives its own index.
    const ProductRow* product = ProductOfType(slot.deviceType);
    if (product != nullptr && slot.linked && slot.deviceType == product->receiverType) {
        return PartnerOf(slot, *product);
    }
    return index;
}

bool DeviceLifecycle::LinkedThroughReceiver(const ProductRow& product) const {
    return product.kind == ProductKind::Keyboard ? keyboardLinked_ : MouseLinked();
}

bool DeviceLifecycle::ReachedThroughReceiver(const hid::DeviceSlot& slot,
                                             const ProductRow& product) const {
    // The partner must be a present receiver that has a path; only then does the cached link flag
    // for the product's kind decide.
    const hid::DeviceSlot partner = slots_.Get(static_cast<size_t>(PartnerOf(slot, product)));
    if (partner.deviceType != hid::kDeviceReceiver || !partner.present || partner.path.empty()) {
        return false;
    }
    return LinkedThroughReceiver(product);
}

bool DeviceLifecycle::OpenCommandChannel(CVornelUSBDevice& device, const std::string& path,
                                         int type) {
    hid::ReportChannel& channel = device.CommandChannel();
    // The transfer lock keeps a transfer from running while the channel switches between the
    // direct handle and the receiver.
    std::lock_guard lock(channel.TransferLock());
    bool ok = false;
    // A receiver type closes the direct handle and binds to the receiver with the product's
    // target. Any other type leaves the receiver and opens the direct handle.
    if (CVornelUSBDevice::IsReceiverType(type)) {
        channel.DirectPack().Close();
        ok = channel.BindReceiver(path, ProductOfType(type)->receiverTarget);
    } else {
        channel.UnbindReceiver();
        ok = channel.DirectPack().Open(path, true, true, true, false);
        channel.SetConnection(hid::kConnectionDirect);
    }
    // The result is recorded either way, so a failed open leaves the channel marked closed.
    channel.SetOpen(ok);
    return ok;
}

void DeviceLifecycle::OpenEventInterface(int row, const std::string& path, int type) {
    if (CVornelUSBDevice* device = Device(row); device != nullptr && !path.empty()) {
        device->OpenEventChannel(path, type);
    }
}

void DeviceLifecycle::Attach(int slotIndex) {
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    const ProductRow* product = ProductOfType(slot.deviceType);
    const int row = BarRowOfType(slot.deviceType);
    CVornelUSBDevice* device = Device(row);
    LifecycleEntry* entry = Entry(row);
    if (device == nullptr) {
        return;
    }
    // A consumer interface only carries events; it never touches the command channel or the entry.
    if (slot.interfaceRole == hid::kRoleConsumer) {
        OpenEventInterface(row, slot.path, slot.deviceType);
        return;
    }
    const bool wired = !CVornelUSBDevice::IsReceiverType(slot.deviceType);
    // The wired cable came back while the device still talks through a reachable receiver: the
    // channel moves to the cable instead of being opened a second time.
    if (product->receiverType != 0 && wired && device->CommandChannel().ReceiverMode() &&
        device->IsCommandChannelOpen() && ReachedThroughReceiver(slot, *product)) {
        ConnectionSwitch(slotIndex, true);
        return;
    }
    // The slot record is set only when this call opened the channel. A linked receiver slot
    // records its wired partner, so both connections give the device the same identity.
    if (!device->IsCommandChannelOpen() &&
        OpenCommandChannel(*device, slot.path, slot.deviceType)) {
        device->SetSlotRecord(slots_.Get(static_cast<size_t>(IdentitySlot(slot, slotIndex))));
    }
    if (entry == nullptr) {
        return;
    }
    // The third argument is true only when no entry was shown before this one.
    if (wired && !entry->IsShown()) {
        window_.SetEntryState(row, true, !AnyEntryShown());
    }
    entry->StartConnect();
}

void DeviceLifecycle::AttachThroughReceiver(int slotIndex) {
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    const int row = BarRowOfType(slot.deviceType);
    CVornelUSBDevice* device = Device(row);
    if (device == nullptr) {
        return;
    }
    if (slot.interfaceRole == hid::kRoleConsumer) {
        OpenEventInterface(row, slots_.Get(kSlotReceiverConsumer).path, slot.deviceType);
        return;
    }
    const std::string path = slots_.Get(kSlotReceiver).path;
    if (!device->IsCommandChannelOpen() && OpenCommandChannel(*device, path, slot.deviceType)) {
        const int identity = slot.linked ? IdentitySlot(slot, slotIndex) : kSlotReceiver;
        device->SetSlotRecord(slots_.Get(static_cast<size_t>(identity)));
    }
    if (LifecycleEntry* entry = Entry(row)) {
        entry->StartConnect();
    }
}

// The channel is always reset, even for a row with no entry; the entry steps that follow only run
// when an entry is bound.
void DeviceLifecycle::Release(int row) {
    CVornelUSBDevice* device = Device(row);
    if (device == nullptr) {
        return;
    }
    {
        hid::ReportChannel& channel = device->CommandChannel();
        std::lock_guard lock(channel.TransferLock());
        channel.DirectPack().Close();
        channel.UnbindReceiver();
        channel.SetReceiverMode(false);
        channel.SetOpen(false);
    }
    LifecycleEntry* entry = Entry(row);
    if (entry == nullptr) {
        return;
    }
    // Read before SetEntryState, which hides the entry and would make this false.
    const bool wasCurrent = entry->IsShown() && entry->IsSelected();
    if (wasCurrent) {
        window_.OnSelectedDeviceLost();
    }
    window_.SetEntryState(row, false, false);
    if (!wasCurrent) {
        return;
    }
    // Only when the lost row was current does the first other shown entry take its place; if there
    // is none, nothing is selected.
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (static_cast<int>(i) != row && entries_[i] != nullptr && entries_[i]->IsShown()) {
            window_.SetEntryState(static_cast<int>(i), true, true);
            return;
        }
    }
}

void DeviceLifecycle::ConnectionSwitch(int slotIndex, bool toWired) {
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    // Only linked slots can switch. The type and path follow the direction: the slot's own path
    // for wired, the partner receiver's path for the receiver.
    if (!slot.linked) {
        return;
    }
    const ProductRow& product = *ProductOfType(slot.deviceType);
    const int row = product.barRow;
    CVornelUSBDevice* device = Device(row);
    if (device == nullptr) {
        return;
    }
    const std::string receiverPath = slots_.Get(static_cast<size_t>(PartnerOf(slot, product))).path;
    const int receiverType = product.receiverType;
    const int type = toWired ? static_cast<int>(slot.deviceType) : receiverType;
    const bool ok = OpenCommandChannel(*device, toWired ? slot.path : receiverPath, type);
    // A failed reopen leaves no usable connection, so the row is released completely.
    if (!ok) {
        Release(row);
        return;
    }
    LifecycleEntry* entry = Entry(row);
    if (!toWired) {
        // The events now come through the receiver as well.
        OpenEventInterface(row, receiverConsumerPath_, type);
        if (entry != nullptr) {
            entry->StartLinkWatch(2000);
        }
        device->OnConnected();
        return;
    }
    // Back on the cable, the entry reconnects and the window is told the link is up; the battery
    // is read at once rather than waiting for its timer.
    if (entry != nullptr) {
        entry->StartConnect();
    }
    window_.SendEntryNotice(row, 1);
    if (device->GetBatteryWidgetEnabled()) {
        device->PollBattery();
    }
}

void DeviceLifecycle::DeviceLost(int slotIndex) {
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    const ProductRow& product = *ProductOfType(slot.deviceType);
    const int row = product.barRow;
    CVornelUSBDevice* device = Device(row);
    if (device == nullptr) {
        return;
    }
    // A lost consumer interface closes the events. A wired one that is still linked reopens them
    // on the receiver's consumer path.
    if (slot.interfaceRole == hid::kRoleConsumer) {
        device->CloseEventChannel();
        // A device still linked through the receiver keeps its events.
        if (!CVornelUSBDevice::IsReceiverType(slot.deviceType) && LinkedThroughReceiver(product)) {
            OpenEventInterface(row, receiverConsumerPath_, product.receiverType);
        }
        return;
    }
    platform::DebugOutput(product.lostText);
    const bool wiredSlot = !CVornelUSBDevice::IsReceiverType(slot.deviceType);
    // The cable of a device that is also reachable through the receiver was pulled while the cable
    // was in use: the channel switches to the receiver instead of being released.
    if (wiredSlot && device->IsCommandChannelOpen() && !device->CommandChannel().ReceiverMode() &&
        ReachedThroughReceiver(slot, product)) {
        ConnectionSwitch(slotIndex, false);
        return;
    }
    // Losing one connection must not close the other one the device is
    // using at the moment.
    const bool viaReceiver = device->CommandChannel().ReceiverMode();
    // Example: a wired slot is lost (wiredSlot true) while the channel runs through the receiver
    // (viaReceiver true), and the device is kept. A receiver slot is lost while the cable is in
    // use (both false), and it is also kept.
    if (device->IsCommandChannelOpen() && viaReceiver == wiredSlot) {
        return;
    }
    Release(row);
}

void DeviceLifecycle::DetachFromReceiver(int row) {
    CVornelUSBDevice* device = Device(row);
    // Events that come straight over the cable stay open; only a receiver event channel is closed.
    if (device != nullptr && device->EventChannel().ReceiverMode()) {
        device->CloseEventChannel();
    }
}

void DeviceLifecycle::ReceiverArrived(const hid::DeviceSlot& slot) {
    // The command path is what ReceiverLinkPoll binds to; setting it is what lets the poll started
    // below do any work.
    if (slot.interfaceRole == hid::kRoleCommand) {
        receiverCommandPath_ = slot.path;
        // A handle kept from an earlier receiver on this path is dead.
        if (auto pack = hid::CShareHidPackMgr::Instance().Get(slot.path)) {
            std::lock_guard lock(pack->TransferLock());
            pack->Close();
        }
    } else if (slot.interfaceRole == hid::kRoleConsumer) {
        receiverConsumerPath_ = slot.path;
    }
    window_.StartReceiverPoll(kReceiverPollFirstMs);
}

void DeviceLifecycle::ReceiverRemoved(const hid::DeviceSlot& slot) {
    // Every product that can use a receiver is checked, whatever the link flags say.
    receiverAttached_ = false;
    // The presence check may already have cleared the mouse-linked flag;
    // every device reached through the receiver is lost now.
    for (const ProductRow& product : BarProducts()) {
        CVornelUSBDevice* device = Device(product.barRow);
        if (product.receiverType == 0 || device == nullptr) {
            continue;
        }
        if (device->EventChannel().ReceiverMode()) {
            device->CloseEventChannel();
        }
        if (device->IsCommandChannelOpen() && device->CommandChannel().ReceiverMode()) {
            platform::DebugOutput(product.lostText);
            Release(product.barRow);
        }
    }
    // Both link flags are cleared, so the next poll sees any link coming back as a new one.
    keyboardLinked_ = false;
    slots_.MouseLinked().store(false);
    // Only the path of the interface that was removed is closed and cleared. Clearing the command
    // path ends the poll loop.
    std::string& path =
        slot.interfaceRole == hid::kRoleConsumer ? receiverConsumerPath_ : receiverCommandPath_;
    if (auto pack = hid::CShareHidPackMgr::Instance().Get(path)) {
        std::lock_guard lock(pack->TransferLock());
        pack->Close();
    }
    path.clear();
}

void DeviceLifecycle::OnDeviceArrived(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots_.Size())) {
        return;
    }
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (const ProductRow* product = ProductOfType(slot.deviceType)) {
        if (product->arrivedText != nullptr) {
            platform::DebugOutput(product->arrivedText);
        }
        if (product->kind == ProductKind::Receiver) {
            ReceiverArrived(slot);
        } else {
            // Only the product's wired device type marks the row as present on the cable; a
            // receiver-type slot does not.
            if (slot.deviceType == product->deviceType) {
                wiredPresent_[static_cast<size_t>(product->barRow)] = true;
            }
            Attach(slotIndex);
        }
    }
    // Runs for any slot in range, even one whose type has no product.
    window_.RefreshNoDeviceIndicator();
    window_.WakeUp();
}

void DeviceLifecycle::OnDeviceRemoved(int slotIndex) {
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots_.Size())) {
        return;
    }
    const hid::DeviceSlot slot = slots_.Get(static_cast<size_t>(slotIndex));
    if (const ProductRow* product = ProductOfType(slot.deviceType)) {
        if (product->removedText != nullptr) {
            platform::DebugOutput(product->removedText);
        }
        if (product->kind == ProductKind::Receiver) {
            ReceiverRemoved(slot);
        } else if (product->receiverType != 0) {
            DeviceLost(slotIndex);
            wiredPresent_[static_cast<size_t>(product->barRow)] = false;
        } else {
            // A product with no receiver simply closes what the slot carried. A consumer slot
            // leaves the command channel open.
            CVornelUSBDevice* device = Device(product->barRow);
            if (device != nullptr && SlotCarriesEvents(slot)) {
                device->CloseEventChannel();
            }
            if (slot.interfaceRole != hid::kRoleConsumer) {
                Release(product->barRow);
            }
        }
    }
    window_.RefreshNoDeviceIndicator();
}

void DeviceLifecycle::ReceiverLinkPoll() {
    if (receiverCommandPath_.empty()) {
        // No receiver: the next arrival starts the poll again.
        return;
    }
    // Each byte is 0xFF when that device's link is up. Any other value counts as down.
    uint8_t keyboardLink = 0;
    uint8_t mouseLink = 0;
    int rc = 0;
    {
        std::lock_guard lock(pollChannel_.TransferLock());
        const bool bound = pollChannel_.BindReceiver(receiverCommandPath_, hid::kTargetKeyboard);
        pollChannel_.SetOpen(bound);
        // A channel that cannot bind counts as a failed query, because rc stays 0.
        rc = bound ? pollChannel_.LinkStatus(keyboardLink, mouseLink) : 0;
    }
    if (rc != hid::kResultOk) {
        // A failed query says nothing about the links: keep them as they are.
        window_.StartReceiverPoll(kReceiverPollMs);
        return;
    }
    const bool keyboardUp = keyboardLink == 0xFF;
    const bool mouseUp = mouseLink == 0xFF;

    // Only changes act: a link that was already up, or already down, does nothing on this pass.
    if (keyboardUp && !keyboardLinked_) {
        keyboardLinked_ = true;
        slots_.SetPresent(kSlotReceiver, true);
        slots_.SetPresent(kSlotReceiverConsumer, true);
        AttachThroughReceiver(kSlotReceiverKeyboard);
        AttachThroughReceiver(kSlotReceiverKeyboardConsumer);
        receiverAttached_ = true;
    } else if (!keyboardUp && keyboardLinked_) {
        keyboardLinked_ = false;
        DetachFromReceiver(ProductOf(ProductKind::Keyboard).barRow);
        DeviceLost(kSlotReceiverKeyboard);
        if (KeyboardPresent()) {
            Attach(kSlotKeyboard);
            Attach(kSlotKeyboardConsumer);
        }
    }

    // The mouse flag lives in the slot list as an atomic value, which is why it is read through
    // MouseLinked and written with store.
    if (mouseUp && !MouseLinked()) {
        slots_.MouseLinked().store(true);
        slots_.SetPresent(kSlotReceiver, true);
        slots_.SetPresent(kSlotReceiverConsumer, true);
        AttachThroughReceiver(kSlotReceiverMouse);
        AttachThroughReceiver(kSlotReceiverMouseConsumer);
        receiverAttached_ = true;
    } else if (!mouseUp && MouseLinked()) {
        slots_.MouseLinked().store(false);
        DetachFromReceiver(ProductOf(ProductKind::Mouse).barRow);
        // If the mouse's cable is present, DeviceLost is skipped and the wired connection stays.
        if (!MousePresent()) {
            DeviceLost(kSlotReceiverMouse);
        }
    }
    // Rescheduled after every successful query, whether or not a link changed.
    window_.StartReceiverPoll(kReceiverPollMs);
}

}  // namespace device
