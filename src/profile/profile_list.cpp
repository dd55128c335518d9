/*
 * Keeps the profile list file ProfileList.ini and the profile files beside it, one "<id>.Json" per
 * list entry, the id being a time stamp. Every change rereads the list from disk through
 * FreshList, edits the List, writes it with WriteList and then copies names and ids into the
 * cached names_, uuids_ and selected_ through Mirror. A list that cannot be read is kept via
 * KeepBackup and rebuilt from the profile files; when the backup fails the list is locked and
 * never rewritten. New profile files are written before the list names them, and deleted ones are
 * removed after the list stops naming them.
 */
#include "profile/profile_list.h"

#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/debug_output.h"
#include "platform/file_io.h"
#include "platform/text.h"
#include "profile/identifiers.h"
#include "profile/json_access.h"
#include "profile/json_file_store.h"

namespace profile {
namespace {

constexpr const char* kListFileName = "ProfileList.ini";
constexpr const char* kProfileExtension = ".Json";

// Length of a name in the single/double-byte code page the limit was set for:
// ASCII counts one byte, every other character two.
size_t AnsiLength(const std::string& text) {
    size_t length = 0;
    for (unsigned char c : text) {
        if (c < 0x80) {
            ++length;
        } else if ((c & 0xC0) != 0x80) {
            length += 2;
        }
    }
    return length;
}

// Counts lead bytes only, so the same "ab" plus one Chinese character gives 3.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The list entry for a new profile: not linked, with an empty link name.
Json::Value NewEntry(const std::string& name, const std::string& uuid) {
    Json::Value entry(Json::objectValue);
    entry["profilename"] = name;
    entry["profileUUID"] = uuid;
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    return entry;
}

}  // namespace

void ProfileList::SetProfilePaths(const std::string& profileDir,
                                  const std::string& defaultDataFile) {
    profileDir_ = profileDir;
    // A trailing '/' is added so paths can be built by plain concatenation; an empty directory
    // stays empty.
    if (!profileDir_.empty() && profileDir_.back() != '/') {
        profileDir_ += '/';
    }
    defaultDataFile_ = defaultDataFile;
    listPath_ = profileDir_ + kListFileName;
}

std::string ProfileList::PathOf(const std::string& uuid) const {
    // Empty for an identifier that is not plain, so an id read from a file cannot point outside
    // the profile folder; callers test for empty.
    return IsPlainIdentifier(uuid) ? profileDir_ + uuid + kProfileExtension : std::string();
}

bool ProfileList::ReadList(List& list) const {
    // Starts from an empty list, so a failure leaves nothing from an earlier read.
    list = List();
    Json::Value document;
    const JsonStatus status = JsonFileStore().ParseJsonFile(listPath_, document);
    // An unreadable or invalid list returns false so the caller can rebuild it; a missing one
    // reads as an empty list.
    if (status == JsonStatus::Unusable || status == JsonStatus::Invalid) {
        return false;
    }
    list.document = status == JsonStatus::Ok ? document : Json::Value(Json::objectValue);
    const Json::Value& items = json::Member(list.document, "profilelist");
    bool dropped = false;
    for (int64_t i = 0; i < json::Size(items); ++i) {
        const Json::Value& item = json::Item(items, i);
        const auto name = json::String(json::Member(item, "profilename"));
        const auto uuid = json::String(json::Member(item, "profileUUID"));
        // An entry whose identifier is not a plain file name is never used.
        if (!name || !uuid || !IsPlainIdentifier(*uuid) ||
            list.entries.size() >= static_cast<size_t>(kMaxProfiles)) {
            // Entries past kMaxProfiles are dropped too, and any drop triggers the backup below.
            dropped = true;
            continue;
        }
        // The raw item is kept so members this code does not use survive a rewrite.
        list.entries.push_back({*name, *uuid, item});
    }
    // The file stays in use, so it is only linked; a rewrite drops the
    // entries, which must not happen unless they were kept.
    if (dropped && !platform::KeepBackup(listPath_, platform::BackupWay::LinkOnly)) {
        platform::DebugOutput("profile list could not be kept as .bak; it is not rewritten");
        list.locked = true;
    }
    // A missing or out-of-range selection falls back to 0, which is also used for an empty list.
    const int64_t select = json::IntOr(json::Member(list.document, "profileselect"), 0);
    list.select = select >= 0 && select < static_cast<int64_t>(list.entries.size())
                      ? static_cast<int>(select)
                      : 0;
    return true;
}

bool ProfileList::WriteList(List& list) const {
    // A locked list is not written, so a list whose dropped entries have no backup stays on disk
    // as it is.
    if (list.locked) {
        return false;
    }
    Json::Value items(Json::arrayValue);
    for (Entry& entry : list.entries) {
        // Name and id are written back into the raw item, so a rename reaches the file while the
        // entry's other members stay.
        json::AsObject(entry.raw);
        entry.raw["profilename"] = entry.name;
        entry.raw["profileUUID"] = entry.uuid;
        items.append(entry.raw);
    }
    // Other top-level members of the document are kept.
    json::AsObject(list.document);
    list.document["profilelist"] = items;
    list.document["profileselect"] = list.select;
    return JsonFileStore().WriteJsonFile(listPath_, list.document);
}

void ProfileList::Mirror(const List& list) {
    names_.clear();
    uuids_.clear();
    for (const Entry& entry : list.entries) {
        names_.push_back(entry.name);
        uuids_.push_back(entry.uuid);
    }
    // selected_ is lowered only when it points past the end: to the last entry, or to -1 for an
    // empty list.
    if (selected_ >= static_cast<int>(names_.size())) {
        selected_ = names_.empty() ? -1 : static_cast<int>(names_.size()) - 1;
    }
}

Json::Value ProfileList::Template() const {
    // A missing, broken or non-object default gives an empty object, so a new profile can still be
    // written.
    Json::Value document = JsonFileStore().ParseJsonFile(defaultDataFile_);
    return document.isObject() ? document : Json::Value(Json::objectValue);
}

bool ProfileList::CreateProfileFile(Json::Value document, const std::string& name,
                                    const std::string& uuid) const {
    // The document is taken by value, so stamping name and id leaves the caller's copy unchanged.
    // A non-plain id fails before anything is written.
    const std::string path = PathOf(uuid);
    if (path.empty()) {
        return false;
    }
    json::AsObject(document);
    document["profilename"] = name;
    document["profileUUID"] = uuid;
    return JsonFileStore().WriteJsonFile(path, document);
}

bool ProfileList::NameTaken(const List& list, const std::string& name, int except) const {
    for (size_t i = 0; i < list.entries.size(); ++i) {
        // Compares with platform::EqualsNoCase and skips index `except`, so a rename may keep the
        // entry's own name.
        if (static_cast<int>(i) != except && platform::EqualsNoCase(list.entries[i].name, name)) {
            return true;
        }
    }
    return false;
}

bool ProfileList::StartFresh(List& list) {
    list.entries.clear();
    list.select = 0;
    json::AsObject(list.document);
    const std::string uuid = MakeTimestampId(profileDir_, kProfileExtension);
    // Without a list that can be written the file would only be clutter.
    const bool fileOk = !list.locked && CreateProfileFile(Template(), "profile1", uuid);
    // The entry is added even when the file or list could not be written, so the list leaves here
    // with exactly one entry for callers to index.
    list.entries.push_back({"profile1", uuid, NewEntry("profile1", uuid)});
    // Returns true only when both the list and the profile file were written.
    return WriteList(list) && fileOk;
}

void ProfileList::RebuildFromFiles(List& list) const {
    list = List();
    list.document = Json::Value(Json::objectValue);
    std::vector<std::string> stems;
    if (DIR* dir = ::opendir(profileDir_.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string file = item->d_name;
            const size_t extension = std::char_traits<char>::length(kProfileExtension);
            // Only "<id>.Json" files with a plain stem are candidates; ProfileList.ini does not
            // match the extension.
            if (file.size() > extension &&
                file.compare(file.size() - extension, extension, kProfileExtension) == 0) {
                const std::string stem = file.substr(0, file.size() - extension);
                if (IsPlainIdentifier(stem)) {
                    stems.push_back(stem);
                }
            }
        }
        ::closedir(dir);
    }
    // Identifiers are time stamps, so their order is the order of creation.
    std::sort(stems.begin(), stems.end());
    for (const std::string& stem : stems) {
        // Capped at kMaxProfiles, as in ReadList.
        if (list.entries.size() >= static_cast<size_t>(kMaxProfiles)) {
            break;
        }
        Json::Value document;
        // Only documents that name themselves are profiles of this list.
        if (JsonFileStore().ParseJsonFile(PathOf(stem), document) != JsonStatus::Ok ||
            json::StringOr(json::Member(document, "profileUUID")) != stem) {
            continue;
        }
        // A blank name becomes "profileN", N being one more than the number of entries so far.
        std::string name = json::StringOr(json::Member(document, "profilename"));
        if (platform::Trim(name).empty()) {
            name = "profile" + std::to_string(list.entries.size() + 1);
        }
        std::string candidate = name;
        // Duplicate names get a numbered suffix tried from 1: a second "game" becomes "game(1)"
        // and a third "game(2)".
        for (int n = 1; NameTaken(list, candidate); ++n) {
            candidate = name + "(" + std::to_string(n) + ")";
        }
        list.entries.push_back({candidate, stem, NewEntry(candidate, stem)});
    }
}

bool ProfileList::KeepBrokenList() const {
    // Keeps the broken list via KeepBackup; false means it has no backup and must not be
    // overwritten.
    if (platform::KeepBackup(listPath_)) {
        return true;
    }
    platform::DebugOutput("profile list could not be kept as .bak; it is not rewritten");
    return false;
}

ProfileList::List ProfileList::FreshList() {
    List list;
    // An unreadable list is rebuilt from the profile files and locked when its backup failed. A
    // rebuild that finds nothing starts over with one new profile. Write results are ignored here,
    // and a lock carries into the returned list.
    if (!ReadList(list)) {
        const bool kept = KeepBrokenList();
        RebuildFromFiles(list);
        list.locked = !kept;
        if (list.entries.empty()) {
            StartFresh(list);
        } else {
            WriteList(list);
        }
    }
    return list;
}

bool ProfileList::LoadProfileList() {
    bool ok = true;
    List list;
    // Uses the same recovery as FreshList, but `ok` records whether the broken list was kept and
    // the rebuilt one written.
    if (!ReadList(list)) {
        const bool kept = KeepBrokenList();
        RebuildFromFiles(list);
        list.locked = !kept;
        ok = kept;
        if (!list.entries.empty()) {
            ok = WriteList(list);
        }
    }
    if (list.entries.empty()) {
        // StartFresh leaves exactly one entry, so the entry lookup below has something to index.
        ok = StartFresh(list);
    }
    Mirror(list);
    selected_ = list.select;
    currentProfileUUID_ = list.entries[static_cast<size_t>(selected_)].uuid;
    // SelectProfile reads the list again and writes the selection back to disk.
    return SelectProfile(list.select) && ok;
}

int ProfileList::AppendEntry(List& list, const std::string& name, const std::string& uuid,
                             bool select) {
    // The profile file already exists when this runs. If the list cannot be written, the file is
    // removed and the entry and selection are restored, so list and folder still agree.
    list.entries.push_back({name, uuid, NewEntry(name, uuid)});
    const int previous = list.select;
    if (select) {
        list.select = static_cast<int>(list.entries.size()) - 1;
    }
    if (!WriteList(list)) {
        // No list entry, so no file either.
        platform::RemoveFile(PathOf(uuid));
        list.entries.pop_back();
        list.select = previous;
        return kWriteFailed;
    }
    // The cached names change only after a successful write.
    Mirror(list);
    return kDone;
}

int ProfileList::AddProfile() {
    List list = FreshList();
    if (list.entries.size() >= static_cast<size_t>(kMaxProfiles)) {
        return kListFull;
    }
    std::string name;
    // Picks the lowest free "profileN": with profile1 and profile3 present, profile2 is chosen.
    for (int n = 1;; ++n) {
        name = "profile" + std::to_string(n);
        if (!NameTaken(list, name)) {
            break;
        }
    }
    const std::string uuid = MakeTimestampId(profileDir_, kProfileExtension);
    // The file is written before the list names it; AppendEntry removes it again if the list write
    // fails.
    if (!CreateProfileFile(Template(), name, uuid)) {
        return kWriteFailed;
    }
    return AppendEntry(list, name, uuid, true);
}

int ProfileList::CopyProfile() {
    List list = FreshList();
    Mirror(list);
    if (list.entries.size() >= static_cast<size_t>(kMaxProfiles)) {
        return kListFull;
    }
    if (selected_ < 0) {
        return kWriteFailed;
    }
    const Entry& source = list.entries[static_cast<size_t>(selected_)];
    // " copy" is appended until the name is free: "game copy", then "game copy copy".
    std::string name = source.name + " copy";
    while (NameTaken(list, name)) {
        name += " copy";
    }
    Json::Value document;
    // A source that cannot be read still gives a working profile: the copy
    // starts from the device's defaults, not from a document with only a
    // name and an identifier.
    if (JsonFileStore().ParseJsonFile(PathOf(source.uuid), document) != JsonStatus::Ok ||
        !document.isObject()) {
        document = Template();
    }
    const std::string uuid = MakeTimestampId(profileDir_, kProfileExtension);
    if (!CreateProfileFile(document, name, uuid)) {
        return kWriteFailed;
    }
    // The copy is added without changing the selection.
    return AppendEntry(list, name, uuid, false);
}

int ProfileList::RenameProfile(const std::string& name) {
    List list = FreshList();
    Mirror(list);
    if (selected_ < 0) {
        return kWriteFailed;
    }
    // Checks run in order: something is selected, the name is not blank, and no other entry uses
    // it.
    if (platform::Trim(name).empty()) {
        return kNameBlank;
    }
    if (NameTaken(list, name, selected_)) {
        return kNameTaken;
    }
    Entry& entry = list.entries[static_cast<size_t>(selected_)];
    entry.name = name;
    // The list is written first. The profile file's own name is then updated only when that file
    // parses; a broken file is kept as a backup and left unchanged, and a missing one is skipped.
    if (!WriteList(list)) {
        return kWriteFailed;
    }
    Mirror(list);
    const std::string path = PathOf(entry.uuid);
    Json::Value document;
    JsonStatus status = JsonStatus::Missing;
    if (ParseOrKeepBackup(path, document, status) && status == JsonStatus::Ok) {
        document["profilename"] = name;
        if (!JsonFileStore().WriteJsonFile(path, document)) {
            return kWriteFailed;
        }
    }
    return kDone;
}

int ProfileList::DeleteProfile() {
    List list = FreshList();
    Mirror(list);
    // Returns 0 when nothing is selected or only one profile is left, so this never empties the
    // list.
    if (selected_ < 0 || list.entries.size() <= 1) {
        return 0;
    }
    const int removed = selected_;
    const std::string path = PathOf(list.entries[static_cast<size_t>(removed)].uuid);
    // The previous entry becomes selected, or the first one: deleting index 0 of three selects the
    // old index 1, which is now at 0.
    const int next = removed > 0 ? removed - 1 : 0;
    list.entries.erase(list.entries.begin() + removed);
    list.select = next;
    if (!WriteList(list)) {
        return kWriteFailed;
    }
    // The list no longer names the file, so removing it cannot orphan an entry.
    platform::RemoveFile(path);
    Mirror(list);
    selected_ = next;
    currentProfileUUID_ = list.entries[static_cast<size_t>(next)].uuid;
    return kDone;
}

bool ProfileList::SelectProfile(int index) {
    List list = FreshList();
    Mirror(list);
    // An out-of-range index changes neither the file nor the selection, though the cache has
    // already been refreshed from disk.
    if (index < 0 || index >= static_cast<int>(list.entries.size())) {
        return false;
    }
    selected_ = index;
    list.select = index;
    currentProfileUUID_ = list.entries[static_cast<size_t>(index)].uuid;
    return WriteList(list);
}

bool ProfileList::ExportProfile(const std::string& path) const {
    Json::Value document;
    // Only a profile that parses as an object is exported, and it is rewritten in this store's
    // format rather than copied byte for byte.
    if (JsonFileStore().ParseJsonFile(GetCurrentProfilePath(), document) != JsonStatus::Ok) {
        return false;
    }
    return JsonFileStore().WriteJsonFile(path, document);
}

int ProfileList::ImportProfile(const std::string& path, const std::string& name) {
    // Only a regular file of a sensible size is read: a FIFO or a device
    // would block or never end, and no profile comes near 16 MiB.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path, error) > kMaxImportBytes || error) {
        return kNotAProfile;
    }
    Json::Value document;
    // Requires an object with string profilename and profileUUID members. The file's own id is
    // then replaced by a fresh one, so it never decides the path.
    if (JsonFileStore().ParseJsonFile(path, document) != JsonStatus::Ok || !document.isObject() ||
        !json::String(json::Member(document, "profilename")) ||
        !json::String(json::Member(document, "profileUUID"))) {
        return kNotAProfile;
    }
    // The length check counts characters, not ANSI bytes.
    if (!CheckImportName(name).empty()) {
        return kNameTooLong;
    }
    List list = FreshList();
    if (list.entries.size() >= static_cast<size_t>(kMaxProfiles)) {
        return kListFull;
    }
    // A blank name becomes "profile" before the clash check.
    std::string candidate = platform::Trim(name).empty() ? std::string("profile") : name;
    for (int n = 1; NameTaken(list, candidate); ++n) {
        candidate += "(" + std::to_string(n) + ")";
    }
    const std::string uuid = MakeTimestampId(profileDir_, kProfileExtension);
    if (!CreateProfileFile(document, candidate, uuid)) {
        return kWriteFailed;
    }
    const int result = AppendEntry(list, candidate, uuid, true);
    // Only a successful append moves the cached selection to the import.
    if (result == kDone) {
        selected_ = list.select;
        currentProfileUUID_ = uuid;
    }
    return result;
}

bool ProfileList::ResetProfile() {
    List list = FreshList();
    Mirror(list);
    if (selected_ < 0) {
        return false;
    }
    const Entry& entry = list.entries[static_cast<size_t>(selected_)];
    const std::string path = PathOf(entry.uuid);
    Json::Value document = Template();
    JsonStatus status = JsonStatus::Missing;
    if (deviceType_ == kHeadsetDeviceType) {
        // The user's own equaliser curves and their names survive a reset.
        Json::Value current;
        // Both branches parse the current file first, so a broken file is kept as a backup before
        // the template replaces it. When that backup fails, the reset stops.
        if (!ParseOrKeepBackup(path, current, status)) {
            return false;
        }
        // A missing or broken current file yields null members here, so nothing is copied and the
        // plain template is written.
        const Json::Value& record = json::Item(json::Member(current, "Device"), 0);
        Json::Value& target = json::ItemRef(json::MemberRef(document, "Device"), 0);
        for (const char* key : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
            const Json::Value& value = json::Member(record, key);
            if (!value.isNull()) {
                json::MemberRef(target, key) = value;
            }
        }
    } else {
        Json::Value current;
        if (!ParseOrKeepBackup(path, current, status)) {
            return false;
        }
    }
    // The entry keeps its name and id.
    return CreateProfileFile(document, entry.name, entry.uuid);
}

int ProfileList::GetProfileCount() const {
    // Reads the list from disk on each call and ignores failure; an unreadable list counts as
    // empty and gives 0.
    List list;
    ReadList(list);
    return static_cast<int>(list.entries.size());
}

std::string ProfileList::GetProfileFilePath(int index) const {
    List list;
    // Reads the list from disk afresh; an index outside it gives an empty path.
    ReadList(list);
    if (index < 0 || index >= static_cast<int>(list.entries.size())) {
        return {};
    }
    return PathOf(list.entries[static_cast<size_t>(index)].uuid);
}

std::vector<std::string> ProfileList::GetProfileFilePaths() const {
    List list;
    ReadList(list);
    std::vector<std::string> paths;
    for (const Entry& entry : list.entries) {
        paths.push_back(PathOf(entry.uuid));
    }
    return paths;
}

std::string ProfileList::GetCurrentProfilePath() const {
    // Uses the id cached by the last load, selection, delete or import; gives empty when that id
    // is not a plain identifier.
    return PathOf(currentProfileUUID_);
}

std::string ProfileList::SelectedName() const {
    // Reads the cached names, not the file; empty when nothing is selected.
    return selected_ >= 0 && selected_ < static_cast<int>(names_.size())
               ? names_[static_cast<size_t>(selected_)]
               : std::string();
}

std::string ProfileList::CheckRenameText(const std::string& name) {
    // Returns a language text id for the first failed check, or empty when the name is accepted.
    // Length uses AnsiLength, so eight Chinese characters (16) pass but nine (18) fail. Spaces are
    // among the rejected characters.
    if (name.empty()) {
        return "message_text_5_1";
    }
    if (AnsiLength(name) > 16) {
        return "message_text_36";
    }
    if (name.find_first_of("<>:\" /\\|?#%&*=") != std::string::npos) {
        return "message_text_37";
    }
    return {};
}

std::string ProfileList::CheckImportName(const std::string& name) {
    // Counts characters instead, so sixteen Chinese characters pass here although their AnsiLength
    // is 32.
    return CharacterCount(name) > 16 ? "message_text_36" : std::string();
}

}  // namespace profile
