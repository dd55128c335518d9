/*
 * Builds the table of update rows and fills it with the versions of the open devices and of the
 * program. It forms each row's request body, parses the server's JSON answer and decides whether
 * the row has an update. A check runs DefaultTargetTable, then FillCurrentVersions, then
 * RequestBody and DecideRow per row, and OverallAfterCheck at the end. Each row's Hex() decides
 * whether its versions are written and read in hexadecimal or decimal.
 */
#include "update/update_targets.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "device/device_registry.h"
#include "profile/json_access.h"
#include "profile/json_file_store.h"

#ifndef QX70_PROGRAM_VERSION
#define QX70_PROGRAM_VERSION "0.0.0"
#endif

namespace update {

namespace {

// Empty text passes here, so callers reject it themselves.
bool AllDigits(std::string_view text, bool hex) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (!(hex ? std::isxdigit(u) : std::isdigit(u)))
            return false;
    }
    return true;
}

// The comparison is ASCII only, byte by byte.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// A string member: absent reads as empty; another type or an over-long text
// makes the answer invalid.
bool ReadString(const Json::Value& object, const char* key, std::string& out) {
    const Json::Value& value = profile::json::Member(object, key);
    if (value.isNull())
        return true;
    if (!value.isString())
        return false;
    std::optional<std::string> text = profile::json::String(value);
    // A failed conversion or a text over kMaxAnswerString makes the whole answer invalid.
    if (!text || text->size() > kMaxAnswerString)
        return false;
    out = *text;
    return true;
}

}  // namespace

UpdateTargetTable DefaultTargetTable() {
    // The identifiers the update server knows the rows by.
    UpdateTargetTable table{};
    table[kKeyboardRow] = {1, 1, 0, "QX70", "KB01", "FW", "KB", ""};
    table[kMouseRow] = {1, 1, 0, "QX70", "MS01", "FW", "MS", ""};
    table[kMousePadRow] = {2, 1, 0, "QX70", "PD01", "FW", "PAD", ""};
    // The application row reports the display version with a "V" in front.
    table[kAppRow] = {0, 1, 0, "QX70", "ALL", "AP", "AP", "V" + ProgramDisplayVersion()};
    return table;
}

// Dots are dropped and the rest is read as decimal: "1.2.3" gives 123 and "1.10" gives 110. Empty
// text, non-digits or more than nine digits give 0.
uint32_t DisplayVersionNumber(std::string_view dotted) {
    std::string digits;
    for (char c : dotted) {
        if (c != '.')
            digits += c;
    }
    return ParseServerVersion(digits, false).value_or(0);
}

std::string ProgramDisplayVersion() {
    const char* env = std::getenv("QX70_DISPLAY_VERSION");
    if (env != nullptr && *env != '\0')
        return env;
    return QX70_PROGRAM_VERSION;
}

void FillCurrentVersions(UpdateTargetTable& table, const std::vector<DeviceVersion>& devices,
                         const std::string& appDisplayVersion) {
    // Every row is reset first, so a device no longer present reads as version 0 with key number
    // 1.
    for (UpdateTarget& row : table) {
        row.currentVersion = 0;
        row.keyNumber = 1;
    }
    for (const DeviceVersion& device : devices) {
        // A headset falls on the application row, which is filled below.
        const device::ProductRow* product =
            device.variant == 0
                ? device::FindProduct(device.vendorId, device.productId, device.deviceType)
                : nullptr;
        // Unknown products, and rows at or after kAppRow, are skipped.
        const int index = product != nullptr ? product->barRow : -1;
        if (index < 0 || index >= kAppRow)
            continue;
        UpdateTarget& row = table[static_cast<size_t>(index)];
        // A device whose channel is closed leaves its row at version 0.
        if (!device.open)
            continue;
        row.currentVersion = device.release;
        // A device reached through a receiver puts -1 into the row's AppKey.
        if (device.viaReceiver)
            row.keyNumber = -1;
    }
    // The application row is always set from the given display version.
    table[kAppRow].currentVersion = DisplayVersionNumber(appDisplayVersion);
}

// With placeholder fields V, 1, B, T and key -1, the key is "V_1_B_T_-1". A row at version 0 sends
// "NULL".
std::string AppKey(const UpdateTarget& target) {
    if (target.currentVersion == 0)
        return "NULL";
    return target.vendorWord + "_" + std::to_string(target.versionFormat) + "_" + target.boardCode +
           "_" + target.typeCode + "_" + std::to_string(target.keyNumber);
}

std::string RequestBody(const UpdateTarget& target) {
    char version[16];
    // The version is written as lowercase hex without prefix, or as decimal; for example, 0x1a2
    // becomes "1a2". Sixteen bytes hold any uint32_t in either form.
    std::snprintf(version, sizeof version, target.Hex() ? "%x" : "%u", target.currentVersion);
    std::string body = "app_key=" + AppKey(target) + "&version=" + version;
    // The server expects the C string's terminator as part of the body.
    body.push_back('\0');
    return body;
}

std::string VersionText(const UpdateTarget& target, uint32_t version) {
    char text[16];
    // Hex is padded to four digits: 0x12 gives "V0012". Decimal is not padded: 7 gives "V7".
    std::snprintf(text, sizeof text, target.Hex() ? "V%04x" : "V%u", version);
    return text;
}

std::optional<uint32_t> ParseServerVersion(std::string_view text, bool hex) {
    // Eight hex or nine decimal digits always fit in uint32_t. The digit check also refuses signs
    // and spaces that strtoul would accept.
    const size_t maxDigits = hex ? 8 : 9;
    if (text.empty() || text.size() > maxDigits || !AllDigits(text, hex))
        return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(std::string(text).c_str(), nullptr, hex ? 16 : 10));
}

AnswerKind ParseAnswer(std::string_view text, bool hexVersion, ServerAnswer& out) {
    out = ServerAnswer{};
    // Trailing NUL bytes are stripped before the JSON parser sees the text.
    while (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    Json::Value root;
    if (!profile::ParseJsonText(text, root) || !root.isObject())
        return AnswerKind::Invalid;
    ServerAnswer answer;
    if (!ReadString(root, "path", answer.path) || !ReadString(root, "name", answer.name) ||
        !ReadString(root, "version_name", answer.versionName) ||
        !ReadString(root, "version", answer.version)) {
        return AnswerKind::Invalid;
    }
    const Json::Value& id = profile::json::Member(root, "device_id");
    if (!id.isNull()) {
        // device_id must be an integer; a JSON boolean is refused.
        if (!id.isIntegral() || id.isBool())
            return AnswerKind::Invalid;
        std::optional<int64_t> value = profile::json::Int(id);
        if (!value)
            return AnswerKind::Invalid;
        answer.deviceId = *value;
    }
    // An empty name means no offer, and then the version is not checked.
    if (answer.name.empty()) {
        out = answer;
        return AnswerKind::NoOffer;
    }
    // An offer must carry a version that parses in the row's base.
    if (!ParseServerVersion(answer.version, hexVersion))
        return AnswerKind::Invalid;
    out = answer;
    return AnswerKind::Offer;
}

UpdateInfo DecideRow(const UpdateTarget& target, const HttpReply& reply) {
    UpdateInfo info;
    info.name = target.displayCode;
    info.currentText = VersionText(target, target.currentVersion);
    info.status = kStateUpToDate;

    // Only an Answered reply with a 2xx status is parsed; anything else makes the row unreachable.
    const bool answered =
        reply.outcome == HttpOutcome::Answered && reply.status >= 200 && reply.status < 300;
    ServerAnswer answer;
    const AnswerKind kind =
        answered ? ParseAnswer(reply.body, target.Hex(), answer) : AnswerKind::Invalid;
    // A name equal to kNoLinkServer, in any case, also counts as unreachable.
    if (kind == AnswerKind::Invalid || EqualsIgnoringCase(answer.name, kNoLinkServer)) {
        info.unreachable = true;
        return info;
    }
    info.deviceId = answer.deviceId;
    info.path = answer.path;
    info.versionName = answer.versionName;
    if (kind == AnswerKind::NoOffer)
        return info;

    // An Offer answer has already passed ParseServerVersion, so value_or(0) does not apply here.
    const uint32_t server = ParseServerVersion(answer.version, target.Hex()).value_or(0);
    // A row without a version (no device, or its channel closed) has nothing
    // to update: an offer for it must not read as an update for the user.
    if (target.currentVersion != 0 && target.currentVersion < server) {
        info.status = kStateUpdateAvailable;
        // Hex rows show the raw version text, and decimal rows show versionName.
        info.newText = "V" + (target.Hex() ? answer.version : answer.versionName);
    }
    return info;
}

OverallState OverallAfterCheck(const std::vector<UpdateInfo>& rows) {
    // The first row with an update decides the result. An empty list reads as NotReached.
    bool allUnreachable = true;
    for (const UpdateInfo& row : rows) {
        if (row.status == kStateUpdateAvailable)
            return OverallState::HaveUpdate;
        if (!row.unreachable)
            allUnreachable = false;
    }
    return allUnreachable ? OverallState::NotReached : OverallState::UpToDate;
}

}  // namespace update
