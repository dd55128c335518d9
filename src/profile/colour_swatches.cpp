/*
 * Reads and writes the colour swatch document, which holds a fixed palette and a user palette,
 * each with up to kSwatchCount entries and a selected index. Colours are stored as hex text.
 * ReadSwatches turns a parsed document into a SwatchFile, and the Put functions patch one palette
 * back into a document. LoadSwatchDocument prefers the user's copy and falls back to the default
 * copy, writing that copy into the user's place when doing so will not destroy a broken file. The
 * Save functions re-read the user file, patch only their own palette and write the whole file
 * back.
 */
#include "profile/colour_swatches.h"

#include <cstdio>

#include "platform/paths.h"
#include "platform/text.h"
#include "profile/default_data.h"
#include "profile/json_access.h"
#include "profile/json_file_store.h"

namespace profile {

namespace {

// Member names of the document: each palette is a list under kRoot with its selected index stored
// beside it. Entries carry kColour, and user entries also carry kUserData.
constexpr const char* kRoot = "coloroptioninfo";
constexpr const char* kFixed = "palletDialogcoloroption";
constexpr const char* kFixedIndex = "palletDialogcoloroption_selectitem";
constexpr const char* kUser = "palletDialogcollectcoloroption";
constexpr const char* kUserIndex = "palletDialogcollectcoloroption_selectitem";
constexpr const char* kColour = "color";
constexpr const char* kUserData = "UserData";
// Colour shown for a user swatch that is not filled.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Accepts only an integer in [0, kSwatchCount). A missing or non-integer value, or one out of
// range such as -1 or kSwatchCount itself, gives `fallback`.
int SwatchIndex(const Json::Value& value, int fallback) {
    const auto index = json::Int(value);
    return index && *index >= 0 && *index < kSwatchCount ? static_cast<int>(*index) : fallback;
}

// Nullopt when the entry has no colour text or the text is not 1 to 8 hex digits.
std::optional<uint32_t> ColourOf(const Json::Value& entry) {
    const auto text = json::String(json::Member(entry, kColour));
    return text ? ParseSwatchColour(*text) : std::nullopt;
}

// User data is a short marker ("1" or "0"); other text, which the writer
// could not give back byte for byte, counts as missing.
std::string UserDataOf(const Json::Value& entry) {
    const std::string text = json::StringOr(json::Member(entry, kUserData));
    // Text over 64 bytes, or holding any byte outside printable ASCII (0x20 to 0x7E, which also
    // rejects every non-ASCII byte), is dropped as empty.
    if (text.size() > 64)
        return {};
    for (char c : text) {
        if (c < 0x20 || c > 0x7E)
            return {};
    }
    return text;
}

// Parse or rebuild the user's copy for a save.
bool ReadForSave(const std::string& path, Json::Value& document) {
    JsonStatus status = JsonStatus::Missing;
    // Returns false only when the file is broken and could not be kept as a backup, so the caller
    // leaves it unwritten.
    if (!ParseOrKeepBackup(path, document, status))
        return false;
    // A missing or broken file starts from an empty object, so the save writes just its own
    // palette.
    if (status != JsonStatus::Ok)
        document = Json::Value(Json::objectValue);
    return true;
}

}  // namespace

// At most 8 digits, so the value fits 32 bits without overflow. Each digit shifts the total left
// by 4: "1A" gives 0x1 and then 0x1A, which is 26. Empty text or any non-hex character gives
// nullopt.
std::optional<uint32_t> ParseSwatchColour(std::string_view text) {
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = platform::HexDigitValue(c);
        if (digit < 0)
            return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return value;
}

std::string SwatchColourText(uint32_t argb) {
    // Eight zero-padded upper-case digits plus the terminator, so 0xFF becomes "000000FF", which
    // ParseSwatchColour reads back as the same value.
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
    return text;
}

bool UserSwatch::Filled() const {
    // Only user data of exactly "1" marks a filled swatch; "0", empty or any other text does not.
    return userData.size() == 1 && userData[0] == '1';
}

uint32_t UserSwatch::ShownColour() const {
    return Filled() ? colour : kWhite;
}

SwatchFile ReadSwatches(const Json::Value& document) {
    SwatchFile file;
    const Json::Value& root = json::Member(document, kRoot);
    // Each index falls back to its default when it is absent or out of range.
    file.fixedIndex = SwatchIndex(json::Member(root, kFixedIndex), kDefaultFixedSwatch);
    file.userIndex = SwatchIndex(json::Member(root, kUserIndex), kDefaultUserSwatch);
    const Json::Value& fixed = json::Member(root, kFixed);
    const Json::Value& user = json::Member(root, kUser);
    for (int i = 0; i < kSwatchCount; ++i) {
        // Fixed colours stay nullopt where the entry is missing or does not parse.
        file.fixedColours[i] = ColourOf(json::Item(fixed, i));
        const Json::Value& entry = json::Item(user, i);
        // A user swatch is present only when its colour parses. Its user data is then filtered
        // separately, so a valid colour with odd user data keeps the colour and gets an empty
        // marker, which Filled treats as not filled.
        if (const auto colour = ColourOf(entry)) {
            file.user[i].present = true;
            file.user[i].colour = *colour;
            file.user[i].userData = UserDataOf(entry);
        }
    }
    return file;
}

void PutFixedSwatches(Json::Value& document,
                      const std::array<std::optional<uint32_t>, kSwatchCount>& colours, int index) {
    Json::Value& root = json::MemberRef(document, kRoot);
    Json::Value& list = json::MemberRef(root, kFixed);
    json::AsArray(list);
    for (int i = 0; i < kSwatchCount; ++i) {
        // Positions without a colour are not touched, so whatever the document holds there stays.
        // For the other positions only the colour member is assigned, so any other members of the
        // entry are kept.
        if (!colours[i])
            continue;
        Json::Value& entry = json::AsObject(json::ItemRef(list, static_cast<uint32_t>(i)));
        entry[kColour] = SwatchColourText(*colours[i]);
    }
    root[kFixedIndex] = index;
}

void PutUserSwatches(Json::Value& document, const std::array<UserSwatch, kSwatchCount>& swatches,
                     int index) {
    Json::Value& root = json::MemberRef(document, kRoot);
    Json::Value& list = json::MemberRef(root, kUser);
    json::AsArray(list);
    for (int i = 0; i < kSwatchCount; ++i) {
        // Absent user swatches are skipped in the same way; present ones get both colour and user
        // data rewritten.
        if (!swatches[i].present)
            continue;
        Json::Value& entry = json::AsObject(json::ItemRef(list, static_cast<uint32_t>(i)));
        entry[kColour] = SwatchColourText(swatches[i].colour);
        entry[kUserData] = swatches[i].userData;
    }
    root[kUserIndex] = index;
}

std::string UserSwatchPath() {
    const std::string folder = platform::UserDataFolder();
    // An empty path when no user data folder is known, rather than the bare file name.
    return folder.empty() ? std::string() : folder + kSwatchFileName;
}

std::string DefaultSwatchPath() {
    return DefaultDataFolder() + kSwatchFileName;
}

Json::Value LoadSwatchDocument(const std::string& userPath, const std::string& defaultPath) {
    Json::Value document;
    JsonStatus status = JsonStatus::Missing;
    // `replaceable` is true unless the user file is broken and could not be kept as a backup.
    const bool replaceable = ParseOrKeepBackup(userPath, document, status);
    // A good user copy wins; a missing or broken one falls back to the default copy.
    if (status == JsonStatus::Ok)
        return document;
    const JsonFileStore store;
    Json::Value fallback;
    // When both copies are unusable, the result is a null value.
    if (store.ParseJsonFile(defaultPath, fallback) != JsonStatus::Ok)
        return Json::Value();
    // The default is written into the user's place only when that cannot destroy an unbacked
    // broken file. The write result is not checked, so the loaded default is returned either way.
    if (replaceable)
        store.WriteJsonFile(userPath, fallback);
    return fallback;
}

bool SaveFixedSwatches(const std::string& userPath,
                       const std::array<std::optional<uint32_t>, kSwatchCount>& colours,
                       int index) {
    Json::Value document;
    // Re-reading the file keeps the other palette and any other members intact. The save stops
    // without writing when a broken file could not be kept.
    if (!ReadForSave(userPath, document))
        return false;
    PutFixedSwatches(document, colours, index);
    return JsonFileStore().WriteJsonFile(userPath, document);
}

bool SaveUserSwatches(const std::string& userPath,
                      const std::array<UserSwatch, kSwatchCount>& swatches, int index) {
    Json::Value document;
    if (!ReadForSave(userPath, document))
        return false;
    PutUserSwatches(document, swatches, index);
    return JsonFileStore().WriteJsonFile(userPath, document);
}

}  // namespace profile
