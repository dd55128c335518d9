/*
 * Keeps the macro page's state apart from its controls: the names and guids of the macros
 * MacroFiles lists, the index of the selected one, and that macro's action rows held in actions_.
 * Each file operation goes through MacroFiles, and Written turns its integer result into a
 * MacroOutcome that carries a text id for the page. Operations that change the list reread it with
 * ReadList and then pick a macro with SelectMacro, which reloads that macro's rows and so drops
 * unsaved edits. Row edits, inserts and recording change actions_ in memory only; Save and
 * StopRecording write them back.
 */
#include "pages/macro_page_model.h"

#include <algorithm>
#include <cctype>

namespace pages {

using macro::MacroEvent;
using macro::MacroFiles;

namespace {

constexpr const char* kTooManyActions = "message_text_17";

// Reads the digits at the start of text and stops at the first non-digit; empty text, or text that
// does not start with a digit, gives 0. The clamp is applied after each digit, so the value never
// grows past cap times ten plus nine. With cap 255, "300" runs 3, then 30, then 300 clamped to
// 255.
uint32_t LeadingNumber(const std::string& text, uint32_t cap) {
    uint32_t value = 0;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0)
            break;
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(c - '0'), cap);
    }
    return value;
}

}  // namespace

// Matches the item against each button prefix, then matches the rest against down, up or click.
// "left_click" gives bit 0x01 with both press and release set. A known prefix followed by any
// other rest falls through to nullopt.
std::optional<MouseInsert> MouseInsertOf(const std::string& item) {
    struct Button {
        const char* prefix;
        uint8_t bit;
    };
    static constexpr Button kButtons[] = {
        {"left_", 0x01}, {"right_", 0x02}, {"middle_", 0x04}, {"back_", 0x08}, {"forward_", 0x10},
    };
    for (const Button& b : kButtons) {
        const std::string prefix = b.prefix;
        // rfind at position 0 succeeds only when item starts with prefix.
        if (item.rfind(prefix, 0) != 0)
            continue;
        const std::string variant = item.substr(prefix.size());
        if (variant == "down")
            return MouseInsert{b.bit, true, false};
        if (variant == "up")
            return MouseInsert{b.bit, false, true};
        if (variant == "click")
            return MouseInsert{b.bit, true, true};
    }
    return std::nullopt;
}

uint8_t MovementDistance(const std::string& text) {
    return static_cast<uint8_t>(LeadingNumber(text, 255));
}

uint16_t DelayOfText(const std::string& text) {
    return static_cast<uint16_t>(LeadingNumber(text, macro::kMaxDelay));
}

MacroPageModel::MacroPageModel(std::string folder, macro::MacroRecorder::Clock clock)
    : files_(std::move(folder)), recorder_(std::move(clock)) {}

void MacroPageModel::SetAllowedActions(int count) {
    recorder_.SetAllowedActions(count);
}

// guids_ is read together with names_ so the two stay index-aligned; RefreshList compares both
// against the files.
void MacroPageModel::ReadList() {
    names_ = files_.Names();
    guids_ = files_.Guids();
}

void MacroPageModel::LoadList() {
    ReadList();
    selected_ = -1;
    actions_ = {};
}

// An unchanged list returns early, so held action edits survive. On a change, the selected macro
// is found again by guid, since its index may have shifted, and is reselected, which reloads its
// rows from the file. A selection whose guid is gone becomes -1.
bool MacroPageModel::RefreshList() {
    if (files_.Names() == names_ && files_.Guids() == guids_)
        return false;
    const std::string selectedGuid =
        selected_ >= 0 && selected_ < static_cast<int>(guids_.size()) ? guids_[selected_] : "";
    ReadList();
    const auto at = std::find(guids_.begin(), guids_.end(), selectedGuid);
    SelectMacro(selectedGuid.empty() || at == guids_.end() ? -1
                                                           : static_cast<int>(at - guids_.begin()));
    return true;
}

void MacroPageModel::SelectMacro(int index) {
    // The action list is reset before the range check, so an out-of-range index leaves no macro
    // and no rows.
    actions_ = {};
    if (index < 0 || index >= static_cast<int>(names_.size())) {
        selected_ = -1;
        return;
    }
    selected_ = index;
    actions_.rows = files_.Load(index);
    // The device stores delays in 16 bits; longer ones are shown as the cap.
    for (MacroEvent& e : actions_.rows)
        e.delay = std::min<uint16_t>(e.delay, macro::kMaxDelay);
}

void MacroPageModel::SelectAction(int row) {
    actions_.selected = row >= 0 && row < static_cast<int>(actions_.rows.size()) ? row : -1;
}

void MacroPageModel::SetDelay(int row, const std::string& text) {
    if (row >= 0 && row < static_cast<int>(actions_.rows.size()))
        actions_.rows[row].delay = DelayOfText(text);
}

// Maps a MacroFiles result code to an outcome; any code not listed gets the generic write-failed
// text.
MacroOutcome MacroPageModel::Written(int result) const {
    switch (result) {
        case MacroFiles::kDone:
            return MacroOutcome::Done();
        case MacroFiles::kListFull:
            return MacroOutcome::Refused("message_text_30");
        case MacroFiles::kNameTooLong:
            return MacroOutcome::Refused("message_text_35");
        default:
            return MacroOutcome::Refused(kMacroWriteFailedText);
    }
}

MacroOutcome MacroPageModel::Create() {
    // The macro count is checked before any file is touched, and the refusal uses the same text id
    // as a kListFull result from the files.
    if (static_cast<int>(names_.size()) >= macro::kMaxMacros)
        return MacroOutcome::Refused("message_text_30");
    int index = -1;
    const MacroOutcome outcome = Written(files_.Create({}, &index));
    if (!outcome.done)
        return outcome;
    // The list is reread first so that SelectMacro checks the index Create reported against the
    // new names_.
    ReadList();
    SelectMacro(index);
    return outcome;
}

MacroOutcome MacroPageModel::Rename(const std::string& name) {
    if (selected_ < 0)
        return {};
    std::string message;
    const int result = files_.Rename(selected_, name, &message);
    // A rejected name carries the message MacroFiles wrote rather than a fixed text id.
    if (result == MacroFiles::kBadName)
        return MacroOutcome::Refused(message);
    const MacroOutcome outcome = Written(result);
    // Only the name changes, so names_ is patched in place instead of rereading, and guids_ stays
    // aligned with it.
    if (outcome.done)
        names_[selected_] = name;
    return outcome;
}

MacroOutcome MacroPageModel::Delete(const std::function<void(int)>& renumber) {
    if (selected_ < 0)
        return {};
    const MacroOutcome outcome = Written(files_.Delete(selected_, renumber));
    if (!outcome.done)
        return outcome;
    ReadList();
    // After a delete, the old index may point past the end or at another macro, so the first
    // remaining macro is chosen.
    SelectMacro(names_.empty() ? -1 : 0);
    return outcome;
}

MacroOutcome MacroPageModel::Import(const std::string& path) {
    int index = -1;
    bool cut = false;
    MacroOutcome outcome = Written(files_.Import(path, &index, &cut));
    if (!outcome.done)
        return outcome;
    ReadList();
    SelectMacro(index);
    // Imported, but shortened: the page tells so.
    if (cut)
        outcome.message = "message_text_33";
    return outcome;
}

MacroOutcome MacroPageModel::Export(const std::string& path) const {
    if (selected_ < 0)
        return {};
    return Written(files_.Export(selected_, path));
}

// Works on actions_ in place: rows dropped and delays raised stay in the held list whether or not
// the write succeeds.
MacroOutcome MacroPageModel::Save(bool* cut) {
    if (cut != nullptr)
        *cut = false;
    if (selected_ < 0)
        return {};
    const auto allowed = static_cast<size_t>(AllowedActions());
    MacroOutcome outcome;
    if (actions_.rows.size() > allowed) {
        actions_.rows.resize(allowed);
        // The action selection is kept only when its row survived the cut.
        if (actions_.selected >= static_cast<int>(allowed))
            actions_.selected = -1;
        if (cut != nullptr)
            *cut = true;
    }
    // Raises each delay to at least kMinSavedDelay; larger delays are left as they are.
    for (MacroEvent& e : actions_.rows)
        e.delay = std::max(e.delay, macro::kMinSavedDelay);
    outcome = Written(files_.Save(selected_, actions_.rows));
    // A save that dropped rows still counts as done, but it carries kTooManyActions so the page
    // can tell the user.
    if (outcome.done && cut != nullptr && *cut)
        outcome.message = kTooManyActions;
    return outcome;
}

// Removes the selected row and reinserts it at the target index; the target is valid in the
// shortened list because it never exceeds last. With rows A, B, C and C selected, Top erases C and
// inserts it at 0, giving C, A, B with selection 0.
void MacroPageModel::Move(ActionMove move) {
    auto& rows = actions_.rows;
    const int s = actions_.selected;
    const int last = static_cast<int>(rows.size()) - 1;
    if (s < 0 || s > last)
        return;
    int target = s;
    switch (move) {
        case ActionMove::Up:
            target = s > 0 ? s - 1 : s;
            break;
        case ActionMove::Down:
            target = s < last ? s + 1 : s;
            break;
        case ActionMove::Top:
            target = 0;
            break;
        case ActionMove::Bottom:
            target = last;
            break;
    }
    const MacroEvent moved = rows[s];
    rows.erase(rows.begin() + s);
    rows.insert(rows.begin() + target, moved);
    actions_.selected = target;
}

void MacroPageModel::DeleteAction() {
    const int s = actions_.selected;
    if (s < 0 || s >= static_cast<int>(actions_.rows.size()))
        return;
    actions_.rows.erase(actions_.rows.begin() + s);
    actions_.selected = -1;
}

void MacroPageModel::DeleteAllActions() {
    actions_ = {};
}

MacroOutcome MacroPageModel::Insert(std::vector<MacroEvent> events) {
    if (selected_ < 0)
        return {};
    auto& rows = actions_.rows;
    // The whole batch is refused when it would not fit, so a press and release pair is never
    // split.
    if (rows.size() + events.size() > static_cast<size_t>(AllowedActions()))
        return MacroOutcome::Refused(kTooManyActions);
    // With a valid selection, inserting starts just after it; otherwise it starts at 1 on a
    // non-empty list or at 0 on an empty one.
    int at = actions_.selected >= 0 && actions_.selected < static_cast<int>(rows.size())
                 ? actions_.selected + 1
                 : (rows.empty() ? 0 : 1);
    // Each event takes the recorder's fixed delay, and the selection follows the last inserted
    // row. With row 2 selected, a click inserts its press at 3 and its release at 4, leaving 4
    // selected.
    for (MacroEvent& e : events) {
        e.delay = recorder_.FixedDelayValue();
        rows.insert(rows.begin() + at, e);
        actions_.selected = at++;
    }
    return MacroOutcome::Done();
}

MacroOutcome MacroPageModel::InsertMouse(const MouseInsert& insert) {
    // Builds a press event, a release event, or both from the MouseInsert flags; the 0 delay is
    // replaced in Insert.
    std::vector<MacroEvent> events;
    if (insert.press)
        events.push_back({true, 1, insert.button, 0});
    if (insert.release)
        events.push_back({false, 1, insert.button, 0});
    return Insert(std::move(events));
}

MacroOutcome MacroPageModel::InsertMovement(Movement direction, uint8_t distance) {
    // Left and Up set the negative flag, and the horizontal flag picks which of the two kind
    // values the event carries.
    const bool horizontal = direction == Movement::Left || direction == Movement::Right;
    const bool negative = direction == Movement::Left || direction == Movement::Up;
    return Insert({{negative, static_cast<uint8_t>(horizontal ? 4 : 5), distance, 0}});
}

MacroOutcome MacroPageModel::StartRecording(macro::TimeMode time, macro::CaptureMode mode,
                                            const std::string& fixedDelayText,
                                            bool* fixedDelayRaised) {
    if (fixedDelayRaised != nullptr)
        *fixedDelayRaised = false;
    // Only the constant time mode reads the fixed delay text. Otherwise the recorder keeps its
    // previous fixed delay and fixedDelayRaised stays false.
    if (time == macro::TimeMode::Constant) {
        const macro::FixedDelay fixed = macro::ParseFixedDelay(fixedDelayText);
        recorder_.SetFixedDelay(fixed.value);
        if (fixedDelayRaised != nullptr)
            *fixedDelayRaised = fixed.raisedToMinimum;
    }
    recorder_.Start(time, mode);
    return MacroOutcome::Done();
}

macro::RecordChange MacroPageModel::OnInput(const macro::InputEvent& event) {
    // Input is ignored, with an empty change returned, while no macro is selected.
    if (selected_ < 0)
        return {};
    return recorder_.OnInput(event, actions_);
}

MacroOutcome MacroPageModel::StopRecording() {
    if (!recorder_.Recording())
        return {};
    // Stop finishes the recording into actions_, and Save then trims the rows, raises delays and
    // writes the file like any other save.
    recorder_.Stop(actions_);
    return Save();
}

}  // namespace pages
