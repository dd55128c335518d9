#include "pages/macro_delete_flow.h"

namespace pages {

DeleteStep MacroDeleteFlow::Start(const MacroDeleteTarget& target) {
    if (Active() || target.index < 0 || target.folder.empty() || target.guid.empty())
        return DeleteStep::Stop;
    target_ = target;
    lost_ = false;
    step_ = DeleteStep::AskDelete;
    return step_;
}

void MacroDeleteFlow::DeviceLost() {
    if (Active())
        lost_ = true;
}

DeleteStep MacroDeleteFlow::Finish(DeleteStep step) {
    step_ = DeleteStep::Stop;
    lost_ = false;
    return step;
}

DeleteStep MacroDeleteFlow::Answer(bool confirmed, const MacroDeleteTarget& now,
                                   const std::function<bool(int)>& keysUseIt) {
    if (!Active())
        return DeleteStep::Stop;
    // A declined question needs no device: nothing was going to change.
    if (!confirmed)
        return Finish(DeleteStep::Stop);
    // The usage answer and the renumbering must come from the device and the
    // list the user was asked about.
    if (lost_ || now != target_)
        return Finish(DeleteStep::Abandon);
    if (step_ == DeleteStep::AskDelete && keysUseIt && keysUseIt(target_.index)) {
        step_ = DeleteStep::AskKeysUseIt;
        return step_;
    }
    return Finish(DeleteStep::Delete);
}

const char* QuestionOf(DeleteStep step) {
    switch (step) {
        case DeleteStep::AskDelete:
            return "message_text_4";
        case DeleteStep::AskKeysUseIt:
            return "message_text_2";
        default:
            return "";
    }
}

}  // namespace pages
