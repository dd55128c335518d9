/*
 * Keeps a keyboard's key page and macro names in step with its macro page. InstallKeyPage creates
 * the KeyPageBinding and registers its hooks as the KeyPage owner's. CMainWnd::BindMacroPage
 * forwards to the binding, so InstallKeyPage must run first. For a keyboard, BindMacroPage
 * attaches a MacroLink observer that reports each macro added, renamed or removed back to the
 * binding, which updates the keyboard's name list and the key page's items. The reference fixer
 * renumbers keys after a deletion and leaves any failure text in pendingMessage_, which
 * MacroRemoved shows when it finishes.
 */
#include "ui/main_window/main_wnd_key_page.h"

#include <utility>

#include "device/keyboard_device.h"
#include "pages/key_save_flow.h"
#include "platform/debug_output.h"
#include "ui/framework/text_manager.h"
#include "ui/pages/key_set_control_ui.h"

namespace ui {

void CMainWnd::InstallKeyPage() {
    // Replaces any earlier binding; the hooks registered below point into this object, so they
    // stay valid only while keyPage_ holds it.
    keyPage_ = std::make_unique<KeyPageBinding>(*this);
    SetPageHooks(pages::Owner::KeyPage, &keyPage_->Hooks());
}

device::CVornelKeyboardDevice* CMainWnd::KeyPageBinding::CurrentKeyboard() {
    return dynamic_cast<device::CVornelKeyboardDevice*>(window_.CurrentDevice());
}

CKeySetControlUI* CMainWnd::KeyPageBinding::CurrentKeyPage() {
    device::CVornelKeyboardDevice* keyboard = CurrentKeyboard();
    // Null when the current device is not a keyboard, or when its row has no key page that
    // FindKeyPage can find.
    return keyboard != nullptr ? FindKeyPage(window_.PageOfRow(keyboard->GetModelRow())) : nullptr;
}

void CMainWnd::KeyPageBinding::ShowMessageText(const QString& text) {
    // Nothing is shown while no message window is installed.
    if (window_.messageWindow_)
        window_.messageWindow_(&window_, QString(), text, window_.DPI(), false, 1);
}

// The name lists and key captions of one keyboard follow its macro page.
class CMainWnd::KeyPageBinding::MacroLink : public MacroNameObserver {
  public:
    // Keeps references only, so the binding and the keyboard must both outlive the link.
    MacroLink(KeyPageBinding& binding, device::CVornelKeyboardDevice& keyboard)
        : binding_(binding), keyboard_(keyboard) {}
    void MacroAdded(const std::string& name) override { binding_.MacroAdded(keyboard_, name); }
    void MacroRenamed(int index, const std::string& name) override {
        binding_.MacroRenamed(keyboard_, index, name);
    }
    void MacroRemoved(int index) override { binding_.MacroRemoved(keyboard_, index); }

  private:
    KeyPageBinding& binding_;
    device::CVornelKeyboardDevice& keyboard_;
};

CMainWnd::KeyPageBinding::KeyPageBinding(CMainWnd& window) : window_(window), hooks_(*this) {}

CMainWnd::KeyPageBinding::~KeyPageBinding() = default;

void CMainWnd::BindMacroPage(CMacroControlUI& page, device::CVornelUSBDevice& device) {
    keyPage_->BindMacroPage(page, device);
}

CKeySetControlUI* CMainWnd::KeyPageBinding::KeyPageOf(device::CVornelKeyboardDevice& keyboard) {
    return FindKeyPage(window_.PageOfRow(keyboard.GetModelRow()));
}

void CMainWnd::KeyPageBinding::BindMacroPage(CMacroControlUI& page,
                                             device::CVornelUSBDevice& device) {
    auto* keyboard = dynamic_cast<device::CVornelKeyboardDevice*>(&device);
    if (keyboard == nullptr) {
        // A mouse's macros are not called by keys of a profile here.
        page.SetNameObserver(nullptr);
        page.SetUsageQuery(nullptr);
        page.SetReferenceFixer(nullptr);
        return;
    }
    // Each bind adds another link and none is removed, so links for earlier pages stay alive; the
    // macro page is given a raw pointer into macroLinks_.
    macroLinks_.push_back(std::make_unique<MacroLink>(*this, *keyboard));
    page.SetNameObserver(macroLinks_.back().get());
    // Both callbacks capture the keyboard pointer, so they are valid only while that keyboard
    // object exists.
    page.SetUsageQuery([keyboard](int index) { return keyboard->KeysUseMacro(index); });
    page.SetReferenceFixer(
        [this, keyboard](int index) { MendKeysOfDeletedMacro(*keyboard, index); });
}

void CMainWnd::KeyPageBinding::MacroAdded(device::CVornelKeyboardDevice& keyboard,
                                          const std::string& name) {
    // The keyboard's list is copied, extended and stored back whole, and the key page gets the
    // same name appended.
    std::vector<std::string> names = keyboard.MacroNames();
    names.push_back(name);
    keyboard.SetMacroNames(std::move(names));
    if (CKeySetControlUI* page = KeyPageOf(keyboard))
        page->AddMacroName(name);
}

void CMainWnd::KeyPageBinding::MacroRenamed(device::CVornelKeyboardDevice& keyboard, int index,
                                            const std::string& name) {
    std::vector<std::string> names = keyboard.MacroNames();
    // An out-of-range index leaves the stored names alone, but the page and the key labels are
    // still told of the change.
    if (index >= 0 && static_cast<size_t>(index) < names.size()) {
        names[static_cast<size_t>(index)] = name;
        keyboard.SetMacroNames(std::move(names));
    }
    if (CKeySetControlUI* page = KeyPageOf(keyboard))
        page->RenameMacroItem(index, name);
    // Keys that call the macro show its name.
    keyboard.RefreshKeyLabels();
}

void CMainWnd::KeyPageBinding::MacroRemoved(device::CVornelKeyboardDevice& keyboard, int index) {
    std::vector<std::string> names = keyboard.MacroNames();
    if (index >= 0 && static_cast<size_t>(index) < names.size()) {
        names.erase(names.begin() + index);
        keyboard.SetMacroNames(std::move(names));
    }
    if (CKeySetControlUI* page = KeyPageOf(keyboard))
        page->RemoveMacroItem(index);
    keyboard.RefreshKeyLabels();
    // The selected key may have been one of the renumbered ones.
    keyboard.SelectKey(keyboard.GetSelectedKey());
    // The message is shown only once: exchange empties pendingMessage_ before the text is
    // displayed.
    if (!pendingMessage_.isEmpty())
        ShowMessageText(std::exchange(pendingMessage_, QString()));
}

void CMainWnd::KeyPageBinding::MendKeysOfDeletedMacro(device::CVornelKeyboardDevice& keyboard,
                                                      int index) {
    bool filesWritten = true;
    // Two outcomes are kept apart: whether any key changed, and, through the out-parameter,
    // whether the files were written.
    const bool changed = keyboard.RemoveMacroFromKeys(index, &filesWritten);
    if (!filesWritten)
        pendingMessage_ = TextManager::Instance().Text(QStringLiteral("keyset_save_failed_text"));
    if (!changed)
        return;
    // The profile must match the macro list whatever the device answers; the
    // keyboard then gets the renumbered table and the macros it now calls.
    keyboard.SaveProfile();
    pages::KeySaveSteps steps = pages::KeySaveStepsOf(keyboard);
    // The profile was already saved above, so RunKeySave's save step is replaced by a no-op and
    // does not save a second time.
    steps.saveProfile = [] {};
    const pages::KeySaveOutcome outcome = pages::RunKeySave(steps);
    platform::DebugOutputF("macro %d deleted: keys renumbered, device %d", index,
                           static_cast<int>(outcome.result));
    // Any result other than Saved replaces a pending file-write message. The text is looked up by
    // messageId and gets outcome.number formatted into it when hasNumber is set.
    if (outcome.result != pages::KeySaveResult::Saved) {
        const std::string text =
            TextManager::Instance().Text(QString::fromStdString(outcome.messageId)).toStdString();
        pendingMessage_ = QString::fromStdString(
            outcome.hasNumber ? pages::FormatMessage(text, outcome.number) : text);
    }
}

}  // namespace ui
