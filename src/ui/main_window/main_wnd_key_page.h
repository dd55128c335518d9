// The main window's side of the key assignment page: which keyboard and
// page are current, the bar lock and the message window; and each macro
// page's effects on its own keyboard (the macro name lists, the keys of a
// deleted macro), whichever device is current when they happen.
#pragma once

#include <memory>
#include <vector>

#include "ui/main_window/main_wnd.h"
#include "ui/pages/key_page_hooks.h"
#include "ui/pages/macro_control_ui.h"

namespace ui {

class CMainWnd::KeyPageBinding : public KeyPageHost {
  public:
    explicit KeyPageBinding(CMainWnd& window);
    ~KeyPageBinding() override;
    KeyPageHooks& Hooks() { return hooks_; }

    device::CVornelKeyboardDevice* CurrentKeyboard() override;
    CKeySetControlUI* CurrentKeyPage() override;
    void BarLock(bool bars, bool enabled) override { window_.BarLock(bars, enabled); }
    void ShowMessageText(const QString& text) override;

    // Ties the macro page on `device`'s page to that device for good.
    void BindMacroPage(CMacroControlUI& page, device::CVornelUSBDevice& device);

  private:
    class MacroLink;
    CKeySetControlUI* KeyPageOf(device::CVornelKeyboardDevice& keyboard);
    void MacroAdded(device::CVornelKeyboardDevice& keyboard, const std::string& name);
    void MacroRenamed(device::CVornelKeyboardDevice& keyboard, int index, const std::string& name);
    void MacroRemoved(device::CVornelKeyboardDevice& keyboard, int index);
    // Runs while the macro is deleted, after the macro list was written; what
    // went wrong is told once the page has finished (MacroRemoved).
    void MendKeysOfDeletedMacro(device::CVornelKeyboardDevice& keyboard, int index);
    QString pendingMessage_;
    std::vector<std::unique_ptr<MacroLink>> macroLinks_;

    CMainWnd& window_;
    KeyPageHooks hooks_;
};

}  // namespace ui
