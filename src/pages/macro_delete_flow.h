// Deleting a macro asks one or two questions first, and the window keeps
// running while they are open: the page's device can be unplugged or fall
// asleep, and the macro list can change. The deletion is bound to the macro
// it started with; anything that moved underneath it ends it with a message
// and without touching a file.
#pragma once

#include <functional>
#include <string>

namespace pages {

// The macro a deletion acts on: the device folder, its place in the list
// and its identifier there.
struct MacroDeleteTarget {
    std::string folder;
    int index = -1;
    std::string guid;
    bool operator==(const MacroDeleteTarget&) const = default;
};

enum class DeleteStep {
    Stop,          // nothing to delete, or a question declined: nothing changes
    AskDelete,     // "message_text_4"
    AskKeysUseIt,  // "message_text_2": a key of the current profile calls it
    Delete,        // delete the bound macro now
    Abandon,       // the device or the list changed meanwhile: say so, change nothing
};

inline constexpr const char* kMacroDeleteAbandonedText = "macro_delete_abandoned_text";

class MacroDeleteFlow {
  public:
    // Starts deleting `target` (a target without a macro: Stop). A deletion
    // already waiting for an answer is not started again.
    DeleteStep Start(const MacroDeleteTarget& target);
    // The page's device was lost: a deletion waiting for an answer is
    // abandoned once it gets one.
    void DeviceLost();
    // The answer to the question of the last step. `now` is the bound
    // macro's place as the files show it now; `keysUseIt(index)` asks the
    // page's device and is called only when the first question is confirmed.
    DeleteStep Answer(bool confirmed, const MacroDeleteTarget& now,
                      const std::function<bool(int)>& keysUseIt);

    // Waiting for an answer.
    bool Active() const {
        return step_ == DeleteStep::AskDelete || step_ == DeleteStep::AskKeysUseIt;
    }
    const MacroDeleteTarget& Target() const { return target_; }

  private:
    DeleteStep Finish(DeleteStep step);

    DeleteStep step_ = DeleteStep::Stop;
    bool lost_ = false;
    MacroDeleteTarget target_;
};

// The question a step asks ("" for the steps that ask none).
const char* QuestionOf(DeleteStep step);

}  // namespace pages
