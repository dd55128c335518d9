// The main window's settings window, its update mark on "setbtn", and the
// firmware updater prompt.
#include <QLabel>

#include "device/device_registry.h"
#include "device/usb_device.h"
#include "platform/debug_output.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "ui/dialogs/msg_wnd.h"
#include "ui/dialogs/set_wnd.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window_messages.h"
#include "ui/main_window/app_messages.h"
#include "ui/main_window/main_wnd.h"
#include "ui/pages/device_option_ui.h"

namespace ui {

namespace {

// Side of the square mark in pixels, used for its fixed size and for its offset from the button's
// right edge.
constexpr int kBadgeSize = 8;

// Keeps the mark in its button's top-right corner, clear of the text, as the
// button grows and shrinks with the window's scale.
class BadgePlacer : public QObject {
  public:
    // The placer is parented to the badge, so it is destroyed with it. It places the badge once
    // now and again on every resize of the button.
    BadgePlacer(QWidget* button, QWidget* badge) : QObject(badge), button_(button), badge_(badge) {
        button->installEventFilter(this);
        Place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::Resize)
            Place();
        // Returns false, so the button still handles its own resize.
        return false;
    }

  private:
    // Two pixels in from the top and right edges; for example, a button 40 wide gives x = 40 - 8 -
    // 2 = 30. A button narrower than 10 pins the mark at x = 0.
    void Place() { badge_->move(std::max(0, button_->width() - kBadgeSize - 2), 2); }
    QWidget* button_;
    QWidget* badge_;
};

}  // namespace

void CMainWnd::CreateUpdateBadge() {
    // Does nothing without the button or when the mark already exists, so repeated calls make one
    // mark.
    if (!setBtn_ || updateBadge_)
        return;
    // The update mark: shown until a check finds everything up to date.
    auto* badge = new QLabel(setBtn_);
    badge->setObjectName(QStringLiteral("setbtn_badge"));
    // Clicks on the mark reach the button underneath.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setFixedSize(kBadgeSize, kBadgeSize);
    badge->setStyleSheet(QStringLiteral("background: #ff3b30; border-radius: 4px;"));
    new BadgePlacer(setBtn_, badge);
    badge->show();
    updateBadge_ = badge;
}

// Shown means the mark was created and is not hidden.
bool CMainWnd::UpdateBadgeShown() const {
    return updateBadge_ && !updateBadge_->isHidden();
}

std::vector<update::DeviceVersion> CMainWnd::SettingsDeviceSnapshot() const {
    std::vector<update::DeviceVersion> devices;
    // Rows are paired by index with BarProducts, and the loop stops at the shorter of the two. A
    // skipped row still keeps its own product index.
    for (size_t i = 0; i < rows_.size() && i < device::BarProducts().size(); ++i) {
        const DeviceRow& row = rows_[i];
        if (!row.device || !row.entry || !row.entry->IsShown())
            continue;
        const device::ProductRow& model = device::BarProducts()[i];
        update::DeviceVersion v;
        v.vendorId = model.vendorId;
        v.productId = model.productId;
        v.deviceType = model.deviceType;
        v.variant = 0;
        hid::ReportChannel& channel = row.device->CommandChannel();
        v.open = channel.IsOpen();
        v.viaReceiver = channel.ReceiverMode();
        // Through a receiver, the release comes from the shared pack; if there is none, `release`
        // is not set here.
        if (v.viaReceiver) {
            if (std::shared_ptr<hid::CHidPack> shared = channel.ReceiverPack())
                v.release = shared->Attributes().versionNumber;
        } else {
            v.release = channel.DirectPack().Attributes().versionNumber;
        }
        devices.push_back(v);
    }
    return devices;
}

// The hook is given the settings window after it is set up and placed, before it is shown.
void CMainWnd::SetSettingsWindowHook(std::function<void(QWidget*)> hook) {
    settingsHook_ = std::move(hook);
}

void CMainWnd::OpenSettingsWindow(bool centred) {
    // Only one settings window at a time; a request while it is open returns.
    if (setWnd_)
        return;
    auto* settings = new CSetWnd();
    if (!settings->Create(this, QStringLiteral("SetWnd"), kSetWndWidth, kSetWndHeight)) {
        platform::DebugOutput("settings window layout missing");
        delete settings;
        return;
    }
    settings->SetScale(DPI());
    setWnd_ = settings;
    RegisterChildWindow(settings);
    settings->SetRelayMessage(RegisteredAppMessages().settingsRelay);
    settings->SetMainWindow(this, languageIndex_);
    settings->SetDevices(SettingsDeviceSnapshot());
    const QRect main = geometry();
    // Centred puts the two centres together. Otherwise the window's right edge sits a scaled gap
    // left of the main window's right edge: main x 100 and width 800 give right()+1 = 900, so with
    // settings width 400 and a scaled gap of 10, x = 490.
    if (centred) {
        settings->move(main.center() - QPoint(settings->width() / 2, settings->height() / 2));
    } else {
        settings->move(main.right() + 1 - settings->width() - Scaled(kSetWndRightGap),
                       main.top() + Scaled(kSetWndTopGap));
    }
    // The hook may destroy the window, so it is shown only if the guard still holds it. `setWnd_`
    // is cleared before the delete.
    QPointer<CSetWnd> guard(settings);
    if (settingsHook_)
        settingsHook_(settings);
    if (guard)
        settings->ShowModal();
    setWnd_ = nullptr;
    delete guard.data();
}

void CMainWnd::SetUpdaterLauncher(std::function<bool(const update::UpdaterLaunch&)> launch) {
    launchUpdater_ = std::move(launch);
}

void CMainWnd::OnFirmwareUpgrade(uintptr_t productId, intptr_t release) {
    platform::DebugOutputF("firmware upgrade asked: product %04x release %04x",
                           static_cast<unsigned>(productId), static_cast<unsigned>(release));
    // Only a release from 0 up to below kFirstCurrentKeyboardRelease leads to a prompt; any other
    // release returns.
    if (release < 0 || release >= static_cast<intptr_t>(update::kFirstCurrentKeyboardRelease))
        return;
    // Asked again while a prompt is up or on its way (a reconnect): one
    // prompt is enough.
    if (firmwarePromptPending_)
        return;
    // Without an updater there is no prompt. The updater is searched again after the user answers.
    if (!update::FindFirmwareUpdater(platform::ProgramFolder())) {
        platform::DebugOutput("firmware updater not installed: no prompt");
        return;
    }
    // The flag is set before the prompt is queued and cleared in RunFirmwarePrompt once the
    // message window returns, so requests that arrive while the prompt is pending or open are
    // dropped.
    firmwarePromptPending_ = true;
    // The keyboard's send must not wait for the user.
    QMetaObject::invokeMethod(
        this, [this] { RunFirmwarePrompt(); }, Qt::QueuedConnection);
}

void CMainWnd::RunFirmwarePrompt() {
    const QString title = TextManager::Instance().Text(QStringLiteral("UpdateTiShi"));
    // Without a message window the answer is 0, which counts as declined and ends the program;
    // only an answer of 1 goes on to the updater.
    const int answer = messageWindow_
                           ? messageWindow_(this, title, QStringLiteral("UpdateTiShiText"), DPI(),
                                            true, kMessageQuestion)
                           : 0;
    firmwarePromptPending_ = false;
    if (answer != 1) {
        // The user declined the required update: the program ends, through
        // the same orderly shutdown as the tray's exit.
        platform::DebugOutput("firmware update declined: exit");
        // The child windows are closed before the main window's close is posted.
        CloseChildWindows();
        Post(kWmClose, 0, 0);
        return;
    }
    const std::optional<update::UpdaterLaunch> updater =
        update::FindFirmwareUpdater(platform::ProgramFolder());
    if (!updater) {
        platform::DebugOutput("firmware updater not installed: not started");
        return;
    }
    // A launcher set through SetUpdaterLauncher takes the place of platform::Launch. A failed
    // start is only logged, and the program keeps running.
    const bool started =
        launchUpdater_ ? launchUpdater_(*updater)
                       : platform::Launch(updater->program, updater->args, updater->workingFolder);
    platform::DebugOutput(started ? "firmware updater started" : "firmware updater not started");
}

}  // namespace ui
