/*
 * Keeps a user's macros on disk in two parts: a list file whose MacroInfo array holds each macro's
 * name and Guid, and one .mac file per macro, named by that Guid, in the same folder. Each
 * MacroFiles call re-reads the list, changes the JSON document and writes it back, so an index is
 * a position in the list as it stands on disk at that moment. The free functions parse and check
 * what goes into those files: they read event lists with delays clamped to 16 bits and check macro
 * names against the others case-insensitively. Results are the k* codes, plus message ids for
 * rejected names.
 */
#include "macro/macro_files.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/file_io.h"
#include "platform/text.h"
#include "profile/default_data.h"
#include "profile/identifiers.h"
#include "profile/json_access.h"
#include "profile/json_file_store.h"

namespace macro {

namespace json = profile::json;

namespace {

// An out-of-range delay saturates: -5 gives 0 and 70000 gives 65535.
uint16_t ClampDelay(int64_t value) {
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 65535));
}

// A decimal string-to-integer conversion that saturates instead of overflowing.
int64_t ParseDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    constexpr int64_t kLimit = std::numeric_limits<int32_t>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::min(kLimit, value * 10 + (text[i] - '0'));
    }
    return negative ? -value : value;
}

// Counts UTF-8 characters by counting every byte that is not a continuation byte (10xxxxxx), so a
// two-byte character counts once.
size_t CharacterCount(const std::string& text) {
    size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// Delays are written as decimal strings and never below kMinSavedDelay; ParseDelay reads them back
// through its string case.
Json::Value EventsDocument(const std::vector<MacroEvent>& events, const std::string& guid,
                           const std::string& name) {
    Json::Value document(Json::objectValue);
    Json::Value list(Json::arrayValue);
    for (const MacroEvent& e : events) {
        Json::Value item(Json::objectValue);
        item["Action"] = e.down ? "down" : "up";
        item["Type"] = e.type;
        item["Button"] = e.button;
        item["Delay"] = std::to_string(std::max(e.delay, kMinSavedDelay));
        list.append(item);
    }
    document["Events"] = list;
    document["Guid"] = guid;
    document["MacroName"] = name;
    document["Version"] = kMacroFileVersion;
    return document;
}

}  // namespace

// Accepts any JSON form of a delay. Integers are clamped. Reals are limited to [-1, 65536] before
// truncation, so the cast cannot overflow: 70000.5 gives 65535 and -0.5 gives 0. Non-finite reals
// and other types give 0, and strings go through ParseDecimal.
uint16_t ParseDelay(const Json::Value& value) {
    switch (value.type()) {
        case Json::intValue:
            return ClampDelay(value.asInt64());
        case Json::uintValue:
            return ClampDelay(static_cast<int64_t>(
                std::min<uint64_t>(value.asUInt64(), std::numeric_limits<int64_t>::max())));
        case Json::realValue: {
            const double d = value.asDouble();
            if (!std::isfinite(d)) {
                return 0;
            }
            return ClampDelay(static_cast<int64_t>(std::clamp(d, -1.0, 65536.0)));
        }
        case Json::stringValue:
            return ClampDelay(ParseDecimal(value.asString()));
        default:
            return 0;
    }
}

std::vector<MacroEvent> ParseMacroEvents(const Json::Value& document) {
    std::vector<MacroEvent> events;
    const Json::Value& list = json::Member(document, "Events");
    // An item that is not an object, or whose type or button falls outside the packed ranges, is
    // skipped without failing the list, so the result may be shorter than the file's list.
    for (int64_t i = 0; i < json::Size(list); ++i) {
        const Json::Value& item = json::Item(list, i);
        if (!item.isObject()) {
            continue;
        }
        const int64_t type = json::IntOr(json::Member(item, "Type"), 0);
        const int64_t button = json::IntOr(json::Member(item, "Button"), 0);
        // The device packs the type into seven bits and the button into one byte.
        if (type < 0 || type > 127 || button < 0 || button > 255) {
            continue;
        }
        MacroEvent e;
        // Any Action other than "down", including a missing one, gives an up event.
        e.down = json::StringOr(json::Member(item, "Action")) == "down";
        e.type = static_cast<uint8_t>(type);
        e.button = static_cast<uint8_t>(button);
        e.delay = ParseDelay(json::Member(item, "Delay"));
        events.push_back(e);
    }
    return events;
}

// An empty path, which MacroPath gives for an entry without a usable Guid, yields no events
// without touching the disk.
std::vector<MacroEvent> LoadMacroFile(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    return ParseMacroEvents(profile::JsonFileStore().ParseJsonFile(path));
}

// Returns an empty string for a good name and otherwise the id of the message to show. The checks
// run in this order, so " x" reports the leading space and "" reports the blank name before any
// other check.
std::string CheckMacroName(const std::string& name, const std::vector<std::string>& names) {
    if (!name.empty() && name.front() == ' ') {
        return "message_text_5_2";
    }
    if (platform::Trim(name).empty()) {
        return "message_text_5_1";
    }
    if (name.find_first_of("<>:\" /\\|?#%&*=") != std::string::npos) {
        return "message_text_37";
    }
    for (const std::string& other : names) {
        if (platform::EqualsNoCase(other, name)) {
            return "message_text_5";
        }
    }
    return {};
}

// Picks the lowest n from 1 for which no existing name equals "macro_n" case-insensitively; with
// macro_1 and MACRO_2 taken, it gives macro_3.
std::string DefaultMacroName(const std::vector<std::string>& names) {
    for (int n = 1;; ++n) {
        const std::string candidate = "macro_" + std::to_string(n);
        bool used = false;
        for (const std::string& name : names) {
            used = used || platform::EqualsNoCase(name, candidate);
        }
        if (!used) {
            return candidate;
        }
    }
}

// A trailing slash is added so that folder_ + guid + ".mac" names a file inside the folder; an
// empty folder stays empty.
MacroFiles::MacroFiles(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/') {
        folder_ += '/';
    }
}

// A missing list file counts as an empty list, so the first Create works; a list that exists but
// cannot be read or parsed gives false.
bool MacroFiles::ReadList(Json::Value& document) const {
    const profile::JsonStatus status = profile::JsonFileStore().ParseJsonFile(ListPath(), document);
    if (status == profile::JsonStatus::Missing) {
        document = Json::Value(Json::objectValue);
        return true;
    }
    return status == profile::JsonStatus::Ok;
}

std::vector<std::string> MacroFiles::Names() const {
    return profile::ReadMacroNames(ListPath());
}

int MacroFiles::Count() const {
    Json::Value document;
    ReadList(document);
    return static_cast<int>(json::Size(json::Member(document, "MacroInfo")));
}

std::string MacroFiles::Guid(int index) const {
    Json::Value document;
    ReadList(document);
    return json::StringOr(
        json::Member(json::Item(json::Member(document, "MacroInfo"), index), "Guid"));
}

std::vector<std::string> MacroFiles::Guids() const {
    Json::Value document;
    ReadList(document);
    const Json::Value& list = json::Member(document, "MacroInfo");
    std::vector<std::string> guids;
    for (int64_t i = 0; i < json::Size(list); ++i)
        guids.push_back(json::StringOr(json::Member(json::Item(list, i), "Guid")));
    return guids;
}

std::string MacroFiles::MacroPath(int index) const {
    std::string guid;
    std::string name;
    return Entry(index, guid, name) ? folder_ + guid + ".mac" : std::string();
}

// A MacroInfo that exists but is not an array is replaced by an empty one only after a backup of
// the list file is kept. index receives the new entry's position, which is the last one.
int MacroFiles::AppendEntry(Json::Value& document, const std::string& name, const std::string& guid,
                            int* index) {
    Json::Value& list = json::MemberRef(document, "MacroInfo");
    if (!list.isArray()) {
        if (!list.isNull() && !platform::KeepBackup(ListPath())) {
            return kWriteFailed;
        }
        list = Json::Value(Json::arrayValue);
    }
    Json::Value entry(Json::objectValue);
    entry["MacroName"] = name;
    entry["Guid"] = guid;
    list.append(entry);
    if (!profile::JsonFileStore().WriteJsonFile(ListPath(), document)) {
        return kWriteFailed;
    }
    if (index != nullptr) {
        *index = static_cast<int>(list.size()) - 1;
    }
    return kDone;
}

int MacroFiles::Create(const std::string& name, int* index) {
    Json::Value document;
    if (!ReadList(document)) {
        return kListBroken;
    }
    if (json::Size(json::Member(document, "MacroInfo")) >= kMaxMacros) {
        return kListFull;
    }
    const std::string chosen = name.empty() ? DefaultMacroName(Names()) : name;
    // The Guid comes from MakeTimestampId for this folder and ".mac". Create writes only the list
    // entry; the .mac file is written on the first Save.
    return AppendEntry(document, chosen, profile::MakeTimestampId(folder_, ".mac"), index);
}

int MacroFiles::Rename(int index, const std::string& name, std::string* messageId) {
    Json::Value document;
    if (!ReadList(document)) {
        return kListBroken;
    }
    Json::Value& list = json::MemberRef(document, "MacroInfo");
    if (index < 0 || index >= json::Size(list)) {
        return kBadIndex;
    }
    const std::string message = CheckMacroName(name, Names());
    // The message id is handed back even when it is empty, so a caller can always show or clear
    // it.
    if (messageId != nullptr) {
        *messageId = message;
    }
    if (!message.empty()) {
        return kBadName;
    }
    json::MemberRef(list[static_cast<Json::ArrayIndex>(index)], "MacroName") = name;
    return profile::JsonFileStore().WriteJsonFile(ListPath(), document) ? kDone : kWriteFailed;
}

int MacroFiles::Delete(int index, const std::function<void(int)>& renumber) {
    Json::Value document;
    if (!ReadList(document)) {
        return kListBroken;
    }
    Json::Value& list = json::MemberRef(document, "MacroInfo");
    if (index < 0 || index >= json::Size(list)) {
        return kBadIndex;
    }
    // The file path is taken before the entry is removed, because MacroPath reads the entry at
    // this index from the list on disk.
    const std::string path = MacroPath(index);
    Json::Value removed;
    list.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
    // The list is written before the callback and the file removal, so a failed write leaves the
    // list, the file and the caller's numbering unchanged; renumber receives the removed index.
    if (!profile::JsonFileStore().WriteJsonFile(ListPath(), document)) {
        return kWriteFailed;
    }
    if (renumber) {
        renumber(index);
    }
    if (!path.empty()) {
        platform::RemoveFile(path);
    }
    return kDone;
}

bool MacroFiles::Entry(int index, std::string& guid, std::string& name) const {
    Json::Value document;
    ReadList(document);
    const Json::Value& entry = json::Item(json::Member(document, "MacroInfo"), index);
    guid = json::StringOr(json::Member(entry, "Guid"));
    name = json::StringOr(json::Member(entry, "MacroName"));
    // Only a Guid that passes IsPlainIdentifier is used to build a file name; name is filled
    // either way.
    return profile::IsPlainIdentifier(guid);
}

int MacroFiles::Save(int index, const std::vector<MacroEvent>& events) {
    std::string guid;
    std::string name;
    if (!Entry(index, guid, name)) {
        return kBadIndex;
    }
    // The whole file is rewritten from events, with the entry's Guid and name stored alongside
    // them.
    return profile::JsonFileStore().WriteJsonFile(folder_ + guid + ".mac",
                                                  EventsDocument(events, guid, name))
               ? kDone
               : kWriteFailed;
}

std::vector<MacroEvent> MacroFiles::Load(int index) const {
    return LoadMacroFile(MacroPath(index));
}

int MacroFiles::Export(int index, const std::string& path) const {
    std::string guid;
    std::string name;
    if (!Entry(index, guid, name)) {
        return kBadIndex;
    }
    std::string bytes;
    // The stored bytes are copied unchanged, without being parsed again.
    if (platform::ReadRegularFile(folder_ + guid + ".mac", bytes) != platform::ReadResult::Ok) {
        // A macro that was never saved has no file: export it without events.
        bytes = profile::StyledJsonText(EventsDocument({}, guid, name));
    }
    return platform::WriteFileAtomically(path, bytes) ? kDone : kWriteFailed;
}

int MacroFiles::Import(const std::string& path, int* index, bool* cut) {
    if (cut != nullptr) {
        *cut = false;
    }
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    // Names longer than 14 characters with the extension, or 10 without it, are refused before
    // anything is read; for "jump.mac" the counts are 8 and 4.
    if (CharacterCount(file) > 14 || CharacterCount(stem) > 10) {
        return kNameTooLong;
    }
    Json::Value document;
    if (!ReadList(document)) {
        return kListBroken;
    }
    if (json::Size(json::Member(document, "MacroInfo")) >= kMaxMacros) {
        return kListFull;
    }
    const std::vector<std::string> names = Names();
    auto used = [&names](const std::string& candidate) {
        for (const std::string& name : names) {
            if (platform::EqualsNoCase(name, candidate)) {
                return true;
            }
        }
        return false;
    };
    // A stem that is already a macro name is replaced by "2", then "3" and so on, stopping at the
    // first that no name equals case-insensitively.
    std::string name = stem;
    for (int n = 2; used(name); ++n) {
        name = std::to_string(n);
    }
    std::string bytes;
    if (platform::ReadRegularFile(path, bytes) != platform::ReadResult::Ok) {
        return kWriteFailed;
    }
    // The macro file first, then the list entry: no entry without its file.
    const std::string guid = profile::MakeTimestampId(folder_, ".mac");
    const std::string target = folder_ + guid + ".mac";
    Json::Value events;
    // A file is rewritten only if it parses as JSON and has more than kMaxImportedEvents events;
    // it then keeps the first kMaxImportedEvents and sets cut. Any other content is stored byte
    // for byte.
    if (profile::ParseJsonText(bytes, events)) {
        Json::Value& list = events["Events"];
        if (list.isArray() && list.size() > static_cast<Json::ArrayIndex>(kMaxImportedEvents)) {
            Json::Value kept(Json::arrayValue);
            for (Json::ArrayIndex i = 0; i < static_cast<Json::ArrayIndex>(kMaxImportedEvents);
                 ++i) {
                kept.append(list[i]);
            }
            list = kept;
            bytes = profile::StyledJsonText(events);
            if (cut != nullptr) {
                *cut = true;
            }
        }
    }
    if (!platform::WriteFileAtomically(target, bytes)) {
        return kWriteFailed;
    }
    // A failed list write removes the .mac just written, so no file is left without an entry.
    const int result = AppendEntry(document, name, guid, index);
    if (result != kDone) {
        platform::RemoveFile(target);
    }
    return result;
}

}  // namespace macro
