/*
 * Implements the slot list the discovery thread binds with. Each slot starts as a copy of one row
 * of the supported-interface table, and only its present flag and path change afterwards. A
 * candidate is first checked on the four values its path carries; once usage page and usage are
 * known, a full match binds the first free slot that has all six values, under the lock. A slot is
 * free only with present 0 and an empty path, so a receiver slot that is marked absent but still
 * holds a path stays taken.
 */
#include "hid/supported_devices.h"

#include <utility>

#include "hid/hid_path.h"

namespace hid {

namespace {

// "%x" after the marker into the caller's 16-bit field: the low bits kept,
// as a truncating store would.
uint16_t ParseAfter(const std::string& path, const char* marker) {
    return static_cast<uint16_t>(HexAfterMarker(path, marker));
}

// Compares only the values a path carries; usage page and usage need an open handle, so SameSix
// adds them.
bool SameFour(const SupportedDeviceEntry& e, const DeviceCandidate& c) {
    return e.vendorId == c.vendorId && e.productId == c.productId &&
           e.collectionNumber == c.collectionNumber && e.interfaceNumber == c.interfaceNumber;
}

bool SameSix(const SupportedDeviceEntry& e, const DeviceCandidate& c) {
    return SameFour(e, c) && e.usagePage == c.usagePage && e.usage == c.usage;
}

// A slot with present 0 but a path, such as a receiver not yet linked, is not free.
bool IsFree(const DeviceSlot& s) {
    return s.present == 0 && s.path.empty();
}

}  // namespace

uint16_t ParseVendorId(const std::string& path) {
    return ParseAfter(path, "vid_");
}
uint16_t ParseProductId(const std::string& path) {
    return ParseAfter(path, "pid_");
}
uint16_t ParseInterfaceNumber(const std::string& path) {
    return ParseAfter(path, "&mi_");
}
uint16_t ParseCollectionNumber(const std::string& path) {
    return ParseAfter(path, "&col");
}

DeviceCandidate CandidateFromPath(const std::string& path) {
    DeviceCandidate c;
    c.vendorId = ParseVendorId(path);
    c.productId = ParseProductId(path);
    c.interfaceNumber = ParseInterfaceNumber(path);
    c.collectionNumber = ParseCollectionNumber(path);
    c.path = path;
    return c;
}

// slots_ is built from table_ after the move, which relies on table_ being declared before slots_.
DeviceSlotList::DeviceSlotList(std::vector<SupportedDeviceEntry> table)
    : table_(std::move(table)), slots_(table_) {}

DeviceSlot DeviceSlotList::Get(size_t i) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return i < slots_.size() ? slots_[i] : DeviceSlot{};
}

std::vector<DeviceSlot> DeviceSlotList::Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::vector<DeviceSlot>(slots_.begin(), slots_.end());
}

bool DeviceSlotList::SetPresent(size_t i, bool present) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (i >= slots_.size()) {
        return false;
    }
    slots_[i].present = present ? 1 : 0;
    return true;
}

bool DeviceSlotList::Bind(size_t i, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (i >= slots_.size()) {
        return false;
    }
    slots_[i].present = 1;
    slots_[i].path = path;
    return true;
}

bool DeviceSlotList::Free(size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (i >= slots_.size()) {
        return false;
    }
    slots_[i].present = 0;
    slots_[i].path.clear();
    return true;
}

// Returns false, with wasPresent left false, for an out-of-range index or for a slot whose path is
// empty or differs; the comparison is case-sensitive.
bool DeviceSlotList::FreeIfPath(size_t i, const std::string& path, bool& wasPresent) {
    std::lock_guard<std::mutex> lock(mutex_);
    wasPresent = false;
    if (i >= slots_.size() || slots_[i].path.empty() || slots_[i].path != path) {
        return false;
    }
    wasPresent = slots_[i].present != 0;
    slots_[i].present = 0;
    slots_[i].path.clear();
    return true;
}

// The table is searched without the lock because it is const after construction. This stage
// reserves nothing, so FullMatch checks for a free slot again.
bool DeviceSlotList::FirstStageMatch(const DeviceCandidate& candidate) const {
    bool known = false;
    for (const auto& row : table_) {
        if (SameFour(row, candidate)) {
            known = true;
            break;
        }
    }
    if (!known) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& slot : slots_) {
        if (SameFour(slot, candidate) && IsFree(slot)) {
            return true;
        }
    }
    return false;
}

bool DeviceSlotList::FullMatch(DeviceCandidate& candidate, int& slotIndex) {
    const SupportedDeviceEntry* row = nullptr;
    for (const auto& e : table_) {
        if (SameSix(e, candidate)) {
            row = &e;
            break;
        }
    }
    if (row == nullptr) {
        return false;
    }
    // The candidate takes the first matching row's type and role even when no free slot is found
    // afterwards and false is returned.
    candidate.deviceType = row->deviceType;
    candidate.interfaceRole = row->interfaceRole;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < slots_.size(); ++i) {
        DeviceSlot& slot = slots_[i];
        if (SameSix(slot, candidate) && IsFree(slot)) {
            slot.present = 1;
            slot.path = candidate.path;
            slotIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// A taken receiver slot counts as bound, so once every slot is taken no enumeration runs.
bool DeviceSlotList::AllBound() const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& slot : slots_) {
        if (IsFree(slot)) {
            return false;
        }
    }
    return true;
}

}  // namespace hid
