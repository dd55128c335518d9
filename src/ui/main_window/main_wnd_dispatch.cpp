// The main window's notification routing: every control notification of the
// window and its pages is looked up in the route tables (pages/
// dispatch_routes.h) and carried out here or by the page that owns it.
#include <algorithm>

#include "device/device_classes.h"
#include "device/device_registry.h"
#include "device/keyboard_light_driver.h"
#include "pages/control_name.h"
#include "platform/autostart.h"
#include "platform/debug_output.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/window_messages.h"
#include "ui/main_window/main_wnd.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_adapter.h"
#include "ui/pages/lighting_page_hooks.h"

namespace ui {
namespace {

using pages::Route;

// The routes that start a macro recording need a device to record for.
bool NeedsCurrentDevice(Route route) {
    return route == Route::MacroRecordInsert || route == Route::MacroReplaceStep;
}

}  // namespace

// The dialogs the shell opens itself, for as long as no other page is
// plugged in for them (tests plug in a recorder).
class CMainWnd::ShellDialogs : public pages::PageHooks {
  public:
    // Holds a reference to the window. PageHooksOf creates this object only once and stores it in
    // the window's shellDialogs_.
    explicit ShellDialogs(CMainWnd& window) : window_(window) {}
    bool Handle(const pages::RouteEvent& event) override {
        switch (event.route) {
            case Route::OpenAbout:
                window_.OpenAboutWindow();
                return true;
            case Route::OpenSettingsAtButton:
            case Route::OpenSettingsCentred:
                // Both settings routes open the same window; only OpenSettingsCentred passes true.
                window_.OpenSettingsWindow(event.route == Route::OpenSettingsCentred);
                return true;
            default:
                return false;
        }
    }

  private:
    CMainWnd& window_;
};

// An owner whose index falls outside pageHooks_ is ignored. Passing nullptr clears the slot, so
// PageHooksOf falls back to its defaults again.
void CMainWnd::SetPageHooks(pages::Owner owner, pages::PageHooks* hooks) {
    const auto i = static_cast<size_t>(owner);
    if (i < pageHooks_.size())
        pageHooks_[i] = hooks;
}

// Resolution order: first a plugged-in hook, then, for Dialogs and SettingsWindow, the lazily made
// ShellDialogs, and for every other owner pages::NoPage(). Because this is const, shellDialogs_
// must be a mutable member, and the window reference needs the const_cast.
pages::PageHooks& CMainWnd::PageHooksOf(pages::Owner owner) const {
    const auto i = static_cast<size_t>(owner);
    if (i < pageHooks_.size() && pageHooks_[i] != nullptr)
        return *pageHooks_[i];
    if (owner == pages::Owner::Dialogs || owner == pages::Owner::SettingsWindow) {
        if (!shellDialogs_)
            shellDialogs_ = std::make_unique<ShellDialogs>(const_cast<CMainWnd&>(*this));
        return *shellDialogs_;
    }
    return pages::NoPage();
}

void CMainWnd::SetMessageWindow(MessageWindowFn show) {
    messageWindow_ = std::move(show);
}

// With no message window installed the answer is 0, which is never the confirming answer 1 that
// RestoreDeviceDefaults looks for.
int CMainWnd::ShowTextMessage(const QString& textId, int buttons) {
    return messageWindow_ ? messageWindow_(this, QString(), textId, DPI(), true, buttons) : 0;
}

void CMainWnd::SetDeviceSettingsOpener(std::function<bool(int)> open) {
    openDeviceSettings_ = std::move(open);
}

// Matches the title-bar, skin and settings buttons by pointer, not by object name, so that click
// routes can tell them apart. Any other sender, or a button whose QPointer has been nulled, gives
// an empty identity.
std::string CMainWnd::IdentityOf(const QWidget* sender) const {
    if (sender == nullptr)
        return {};
    const std::pair<const QPointer<QWidget>*, const char*> titleButtons[] = {
        {&titleBar_.min, "minbtn"}, {&titleBar_.max, "maxbtn"}, {&titleBar_.restore, "restorebtn"},
        {&skinBtn_, "skinbtn"},     {&setBtn_, "setbtn"},
    };
    for (const auto& [button, name] : titleButtons) {
        if (*button == sender)
            return name;
    }
    return {};
}

// Turns a control notification into a RouteEvent. It finds the route by kind, object name and, for
// clicks, button identity. It then drops unwanted cases, flushes lighting and hands the event to
// RunShellRoute or to the owning page's hooks.
void CMainWnd::Notify(const Notification& n) {
    const pages::NotifyKind kind = pages::KindOfNotification(n.type.toStdString());
    const std::string name = n.sender ? n.sender->objectName().toStdString() : std::string();
    // Logging comes before the null-sender check, so a notification without a sender is still
    // written when its kind asks for it.
    if (pages::WritesDebugLine(kind))
        platform::DebugOutputF("%s %s", n.type.toUtf8().constData(), name.c_str());
    if (!n.sender)
        return;
    // Identity is looked up only for clicks; other kinds match by name alone.
    const std::string identity = kind == pages::NotifyKind::Click ? IdentityOf(n.sender) : "";
    const std::optional<pages::RouteHit> hit = pages::FindRoute(kind, name, identity);
    if (!hit)
        return;
    // An option of a group also reports losing its mark; only the one that
    // gained it acts.
    if (kind == pages::NotifyKind::SelectChanged && n.wParam == 0 &&
        pages::ActsOnlyWhenMarked(hit->route))
        return;
    device::CVornelUSBDevice* current = CurrentDevice();
    // The route's index is checked against the current device's key button count. With no current
    // device the count is 0.
    if (!pages::IndexAccepted(*hit, current != nullptr ? current->GetKeyButtonCount() : 0))
        return;
    pages::RouteEvent event;
    event.route = hit->route;
    event.control = name;
    event.index = hit->index;
    event.wParam = n.wParam;
    event.lParam = n.lParam;
    const pages::Owner owner = pages::InfoOf(hit->route).owner;
    // A drag on the lighting page may have left its last change waiting;
    // whatever else happens (another profile, another device) comes after it.
    if (owner != pages::Owner::LightingPage && lightingHooks_)
        lightingHooks_->Flush();
    // Shell routes also get the raw notification because some of them need n.sender. The value
    // returned by a page's Handle is ignored.
    if (owner == pages::Owner::Shell)
        RunShellRoute(event, n);
    else
        PageHooksOf(owner).Handle(event);
}

void CMainWnd::RunShellRoute(const pages::RouteEvent& event, const Notification& n) {
    switch (event.route) {
        case Route::WindowStart:
            // WindowStart runs only while initialised_ is false, so a repeated start notification
            // does nothing.
            if (!initialised_)
                WindowStart();
            break;
        case Route::WindowResized:
            // Only a resize of the root itself, after displayChanged_ was set, reapplies the
            // scale. The flag is cleared first, so later resizes skip ApplyScale.
            if (displayChanged_ && n.sender == Root()) {
                displayChanged_ = false;
                ApplyScale();
            }
            break;
        case Route::CloseToTray:
            CloseToTray();
            break;
        case Route::HideWindow:
            hide();
            break;
        case Route::ToggleLightControl:
            ToggleLightControl();
            break;
        case Route::Minimize:
            Send(kWmSysCommand, kScMinimize, 0);
            break;
        case Route::Maximize:
            Send(kWmSysCommand, kScMaximize, 0);
            break;
        case Route::Restore:
            Send(kWmSysCommand, kScRestore, 0);
            break;
        case Route::OpenDeviceSettings:
            OpenDeviceSettings(event.index);
            break;
        case Route::RestoreDeviceDefaults:
            RestoreDeviceDefaults();
            break;
        case Route::ClearRepeatTest:
            // The repeat test field is cleared only when the current device is a keyboard. A
            // missing page or control is passed on to SetControlText as found.
            if (dynamic_cast<device::CVornelKeyboardDevice*>(CurrentDevice()) != nullptr)
                SetControlText(
                    FindSubControlByName(CurrentPage(), QStringLiteral("repeat_input_richedit")),
                    QString());
            break;
        case Route::FillCustomBright:
        case Route::FillCustomOff:
            FillCustomColour(event.route == Route::FillCustomBright);
            break;
        case Route::SelectDevicePrev:
        case Route::SelectDeviceNext:
            // Next scrolls forward and Prev backward.
            ScrollDeviceBar(event.route == Route::SelectDeviceNext);
            break;
        case Route::PollingRate:
        case Route::RepeatDelay:
        case Route::WinLockFlag:
        case Route::WFlag:
        case Route::Key6Flag:
        case Route::RepeatRate:
            // All six keyboard settings share one handler, which tells them apart by event.route.
            ChangeKeyboardSystem(event);
            break;
        case Route::DeviceBarSelected:
            OnDeviceBarSelected(EntryOf(n.sender));
            break;
        case Route::FunctionTab:
            // With no current device the tab change is dropped. Otherwise the device switches page
            // first, and the profile bar then sees the same event.
            if (device::CVornelUSBDevice* current = CurrentDevice()) {
                current->SelectFunctionPage(event.index);
                PageHooksOf(pages::Owner::ProfileBar).Handle(event);
            }
            break;
        case Route::RedSlider:
            ShowColourComponent("R_light_label", "R %d", static_cast<int>(event.wParam));
            break;
        case Route::GreenSlider:
            ShowColourComponent("G_light_label", "G %d", static_cast<int>(event.wParam));
            break;
        case Route::BlueSlider:
            ShowColourComponent("B_light_label", "B %d", static_cast<int>(event.wParam));
            break;
        case Route::DpiSliderToEdit:
            // The slider's new value arrives in wParam; the stage comes from the route's index.
            DpiSliderToEdit(event.index, static_cast<int>(event.wParam));
            break;
        case Route::DpiEditToSlider:
            DpiEditToSlider(event.index);
            break;
        case Route::KeyCaptureOn:
        case Route::KeyCaptureOff:
            // The same message carries 1 for on and 0 for off.
            Send(kMsgKeyCaptureHook, event.route == Route::KeyCaptureOn ? 1 : 0, 0);
            break;
        default:
            break;
    }
}

// Empty names are ignored. The name waits in pendingMenuCommand_ for whoever handles
// kMsgMenuCommand, and only the last stored name is kept.
void CMainWnd::MenuCommand(const QString& name) {
    if (name.isEmpty())
        return;
    pendingMenuCommand_ = name;
    Send(kMsgMenuCommand, 0, 0);
}

// Exit, Show and Autostart are handled here. Every other menu route goes to its owner's hooks,
// without wParam or lParam.
void CMainWnd::RunMenuCommand(const QString& name) {
    const std::string command = name.toStdString();
    const std::optional<pages::RouteHit> hit = pages::FindRoute(pages::MenuRoutes(), command);
    if (!hit)
        return;
    switch (hit->route) {
        case Route::MenuExit:
            CloseChildWindows();
            Post(kWmClose, 0, 0);
            return;
        case Route::MenuShow:
            // ToggleFromTray is called only when the window is hidden or minimized; a visible,
            // normal window is left as it is.
            if (!(isVisible() && !isMinimized()))
                ToggleFromTray();
            return;
        case Route::MenuAutostart: {
            // The entry file is the state: the item shows what is on disk,
            // whatever the click did to the check box.
            const bool wanted = !platform::AutostartEnabled();
            if (!platform::SetAutostart(wanted))
                platform::DebugOutputF("autostart entry not %s: %s", wanted ? "written" : "removed",
                                       platform::AutostartFile().c_str());
            return;
        }
        default:
            break;
    }
    // For example, choosing a macro recording item while no device is current does nothing.
    if (NeedsCurrentDevice(hit->route) && CurrentDevice() == nullptr)
        return;
    pages::RouteEvent event;
    event.route = hit->route;
    event.control = command;
    event.index = hit->index;
    PageHooksOf(pages::InfoOf(hit->route).owner).Handle(event);
}

void CMainWnd::CloseToTray() {
    // The program keeps running in the tray; only the window manager's close
    // of the main window ends it.
    CloseChildWindows();
    hide();
    SetPageHiddenAll(true);
}

// Asks for confirmation with one button set (1) and goes on only when the answer is 1. With no
// message window the answer is 0, so nothing is reset.
void CMainWnd::RestoreDeviceDefaults() {
    device::CVornelUSBDevice* current = CurrentDevice();
    if (current == nullptr)
        return;
    const int answer =
        messageWindow_
            ? messageWindow_(this, QString(), QStringLiteral("message_text_22"), DPI(), true, 1)
            : 0;
    if (answer != 1)
        return;
    // The question is modal: the device may have gone, or another one become
    // current, while it was open.
    if (CurrentDevice() != current)
        return;
    // Defaults are restored on the device object first, then its stored key assignments and a
    // light record are sent to it.
    current->RestoreDefaults();
    current->SendStoredKeyAssignments(0);
    current->SendLightRecord(0, 0, 0, 0, 0);
}

// Two lines are logged when no opener is set or the opener reports failure; otherwise only the
// first.
void CMainWnd::OpenDeviceSettings(int which) {
    platform::DebugOutputF("open device settings %d", which);
    if (!openDeviceSettings_ || !openDeviceSettings_(which))
        platform::DebugOutput("no device settings program started");
}

// Only keyboards whose model row has lighting are filled: true for FillCustomBright, false for
// FillCustomOff, applied to the keyboard's live light state.
void CMainWnd::FillCustomColour(bool on) {
    auto* keyboard = dynamic_cast<device::CVornelKeyboardDevice*>(CurrentDevice());
    if (keyboard == nullptr)
        return;
    const DeviceRow* row = RowAt(keyboard->GetModelRow());
    if (row == nullptr || !row->lighting)
        return;
    row->lighting->Lighting().FillCustomColour(on, keyboard->LiveLight());
}

// Works on a copy of the keyboard's system stages. It changes the one field named by the route,
// writes all the stages back and saves the profile. It sends a light record only for the polling
// rate and the flags, not for the repeat delay or rate.
void CMainWnd::ChangeKeyboardSystem(const pages::RouteEvent& event) {
    device::CVornelUSBDevice* current = CurrentDevice();
    if (current == nullptr)
        return;
    auto* keyboard = dynamic_cast<device::CVornelKeyboardDevice*>(current);
    if (keyboard == nullptr) {
        // For a device that is not a keyboard, only a mouse's polling rate goes on, to the mouse
        // page; every other case stops here.
        if (event.route == Route::PollingRate && device::IsMouseType(current->GetDeviceType()))
            PageHooksOf(pages::Owner::MousePage).Handle(event);
        return;
    }
    const DeviceRow* row = RowAt(keyboard->GetModelRow());
    auto* page = row != nullptr ? dynamic_cast<KeyboardPageAdapter*>(row->pageView.get()) : nullptr;
    if (page == nullptr)
        return;
    profile::KeyboardSystemStages stages = keyboard->GetSystemStagesCopy();
    // The three flags and the polling rate live on the device as well.
    bool send = true;
    switch (event.route) {
        case Route::PollingRate:
            // A keyboard has rates 0..3.
            if (event.index > 3)
                return;
            stages.PollingRate = static_cast<uint16_t>(event.index);
            break;
        case Route::RepeatDelay:
            stages.RepeatDelay = static_cast<uint16_t>(event.index);
            page->ShowRepeatDelay(event.index);
            send = false;
            break;
        case Route::WinLockFlag:
            // Each flag is read from the page's current check state, not from the event.
            stages.WinFlag = page->WinLockSelected() ? 1 : 0;
            break;
        case Route::WFlag:
            stages.WFlag = page->WFlagSelected() ? 1 : 0;
            break;
        case Route::Key6Flag:
            stages.Key6Flag = page->Key6Selected() ? 1 : 0;
            break;
        case Route::RepeatRate:
            // The page value is clamped into the 16-bit field: 70000 becomes 65535 and -5 becomes
            // 0.
            stages.Repeat = static_cast<uint16_t>(std::clamp(page->RepeatRate(), 0, 0xFFFF));
            send = false;
            break;
        default:
            return;
    }
    keyboard->SetSystemStagesAll(stages);
    keyboard->SaveProfile();
    if (send)
        keyboard->SendLightRecord(0, 0);
}

// For example, R_light_label with format "R %d" and value 128 shows "R 128".
void CMainWnd::ShowColourComponent(const char* label, const char* format, int value) {
    // The audio capture process hears of the component once the audio link exists.
    SetControlText(FindControl(QString::fromLatin1(label)), QString::asprintf(format, value));
}

// The stage picks the control by name: stage 2 writes to tavik_DPI_edit_2.
void CMainWnd::DpiSliderToEdit(int stage, int value) {
    SetControlText(FindControl(QStringLiteral("tavik_DPI_edit_%1").arg(stage)),
                   QString::number(value));
}

void CMainWnd::DpiEditToSlider(int stage) {
    QWidget* edit = FindControl(QStringLiteral("tavik_DPI_edit_%1").arg(stage));
    if (edit == nullptr)
        return;
    // The edit's leading number is clamped to the DPI range. The edit is then rewritten with that
    // value, so a typed value above kTavikDpiMax shows kTavikDpiMax, and the matching slider is
    // set to the same value.
    const int value = std::clamp(pages::LeadingNumber(ControlText(edit).toStdString()),
                                 kTavikDpiMin, kTavikDpiMax);
    SetControlText(edit, QString::number(value));
    SetControlValue(FindControl(QStringLiteral("tavik_DPI_slider_%1").arg(stage)), value);
}

QWidget* CMainWnd::CurrentPage() const {
    device::CVornelUSBDevice* current = CurrentDevice();
    // Null when no device is current.
    return current != nullptr ? PageOfRow(current->GetModelRow()) : nullptr;
}

}  // namespace ui
