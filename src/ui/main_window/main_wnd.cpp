/*
 * Drives the program's main window. It creates the page hooks and macro recording, starts the
 * discovery thread and the receiver service, and turns custom messages, timers and window events
 * into work on the device rows. HandleCustomMessage is the hub: registered app messages, game
 * messages and private ids are checked in that order. While the system is suspended only a few
 * messages pass, and device arrivals and removals wait until resume. Shutdown does its work once,
 * whether reached from kWmDestroy or the destructor. The destructor then stops entries, joins
 * device threads and frees rows, in that order.
 */
#include "ui/main_window/main_wnd.h"
#include "ui/main_window/macro_recording.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include "device/device_classes.h"
#include "device/device_registry.h"
#include "device/keyboard_light_driver.h"
#include "device/receiver_event_service.h"
#include "platform/debug_output.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/registered_messages.h"
#include "ui/framework/skin.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window_message_adapter.h"
#include "ui/framework/window_messages.h"
#include "ui/main_window/app_messages.h"
#include "ui/main_window/main_wnd_key_page.h"
#include "ui/main_window/skin_background.h"
#include "ui/main_window/tray_menu.h"
#include "ui/pages/device_option_ui.h"
#include "ui/pages/device_page_adapter.h"
#include "ui/pages/light_control_ui.h"
#include "ui/pages/lighting_page_hooks.h"
#include "ui/pages/mp_device_power_ui.h"
#include "ui/pages/profile_bar_page.h"

namespace ui {
namespace {

constexpr const char* kWindowIconFile = "main/logo.png";
// How long after showing or scaling the window its place is checked.
constexpr int kRecentreCheckMs = 300;

}  // namespace

// 144 DPI only when the screen is over 1500 wide and over 960 tall: 1920x1080 gives 144, while
// 1366x768 and 1500x1000 give 96.
int ScaleForMonitor(int width, int height) {
    return width > 1500 && height > 960 ? 144 : 96;
}

// Passes only the seven values 48, 72 and so on up to 192, in steps of 24. Any other value is
// logged and replaced by 96, so SetDPI always gets a value in its range.
int CheckedScale(int dpi) {
    switch (dpi) {
        case 48:
        case 72:
        case 96:
        case 120:
        case 144:
        case 168:
        case 192:
            return dpi;
        default:
            platform::DebugOutput("MAIN_WND DPI SET ERROR");
            return 96;
    }
}

CMainWnd::CMainWnd() : openDeviceSettings_(platform::OpenDeviceSettings) {
    setObjectName(QStringLiteral("MainWnd"));
    // Four game messages are registered by name; HandleCustomMessage skips any entry that is zero.
    for (int i = 0; i < 4; ++i)
        gameMessages_[i] = RegisterWindowMessage(kGameMessageNames[i]);
    profileBarPage_ = std::make_unique<ProfileBarPage>(*this);
    SetPageHooks(pages::Owner::ProfileBar, profileBarPage_.get());
    InstallKeyPage();
    // MacroRecording installs an application event filter and posts to this window, so it is
    // created with the window and registered as the macro page's hooks.
    macroRecording_ = std::make_unique<MacroRecording>(this);
    SetPageHooks(pages::Owner::MacroPage, macroRecording_.get());
}

CMainWnd::~CMainWnd() {
    // Shutdown runs first, so timers are killed and the discovery thread is stopped even when
    // kWmDestroy never came.
    Shutdown();
    tray_.Delete();
    delete menuWindow_.data();
    // Entries stop their timers before the devices they drive go; the
    // lighting driver goes before its keyboard.
    for (DeviceRow& row : rows_) {
        if (row.entry)
            row.entry->SetDevice(nullptr);
    }
    // Every device's workers (event thread, receiver service use, light
    // thread) are joined before anything they call goes: a key event
    // arriving now would otherwise reach a destroyed lighting driver.
    for (DeviceRow& row : rows_) {
        if (row.device)
            row.device->ShutdownThreads();
        if (row.lighting)
            row.lighting->Lighting().StopThread();
    }
    // Frees objects only after every row's threads were stopped. Within a row, the lighting goes
    // before its device and the page view goes last.
    for (DeviceRow& row : rows_) {
        row.lighting.reset();
        row.device.reset();
        row.pageView.reset();
    }
}

QString CMainWnd::GetSkinFile() const {
    return QStringLiteral("XML_MAIN");
}

void CMainWnd::InitWindow() {
    platform::DebugOutput("InitWindow");
    TextManager& texts = TextManager::Instance();
    // The Chinese texts are loaded and applied before anything else reads a text; WindowStart
    // later applies the stored language.
    texts.LoadLanguage(QStringLiteral("lan_cn.xml"));
    texts.ApplyTexts(this);

    titleBar_ = FindTitleBar();
    skinBtn_ = FindControl(QStringLiteral("skinbtn"));
    gameModeBtn_ = FindControl(QStringLiteral("gamemodebtn"));
    cloudBtn_ = FindControl(QStringLiteral("cloudbtn"));
    smartEyesBtn_ = FindControl(QStringLiteral("smarteyesbtn"));
    setBtn_ = FindControl(QStringLiteral("setbtn"));
    setBtn1_ = FindControl(QStringLiteral("setbtn1"));
    // Nothing stands behind these title-bar buttons here: they are not shown.
    for (QWidget* dead : {gameModeBtn_.data(), cloudBtn_.data(), smartEyesBtn_.data()})
        SetControlVisible(dead, false);
    ShowMaximisedState(titleBar_);
    CreateUpdateBadge();

    // A missing icon file leaves an empty icon, which is then used for both the window and the
    // tray.
    QIcon icon;
    const QString iconPath = Skin::Instance().FilePath(QString::fromLatin1(kWindowIconFile));
    if (!iconPath.isEmpty())
        icon = QIcon(iconPath);
    setWindowIcon(icon);
    tray_.Create(this, icon, QString::fromUtf8(platform::kProductTitle), kTrayNotifyMessage);
    InitLightingAndSkin();
}

void CMainWnd::InitLightingAndSkin() {
    skinBackground_ = std::make_unique<SkinBackground>(*this);
    skinPanelHooks_ = std::make_unique<SkinPanelHooks>(*this);
    SetPageHooks(pages::Owner::SkinPanel, skinPanelHooks_.get());
    // The hooks get lambdas rather than values, so each call sees the device and row that are
    // current at that moment. A device with no row, or a row without lighting, yields null.
    lightingHooks_ = std::make_unique<LightingPageHooks>(
        [this] { return CurrentDevice(); },
        [this](device::CVornelUSBDevice* d) {
            return d != nullptr ? PageOfRow(d->GetModelRow()) : nullptr;
        },
        [this](device::CVornelUSBDevice* d) -> device::KeyboardLighting* {
            const DeviceRow* row = d != nullptr ? RowAt(d->GetModelRow()) : nullptr;
            return row != nullptr && row->lighting ? &row->lighting->Lighting() : nullptr;
        });
    // The music colours sit on the lighting page until the music window
    // takes its own routes.
    SetPageHooks(pages::Owner::LightingPage, lightingHooks_.get());
    SetPageHooks(pages::Owner::MusicLighting, lightingHooks_.get());
}

bool CMainWnd::AllowedWhileSuspended(uint32_t message) const {
    const AppMessages& app = RegisteredAppMessages();
    // Zero never passes, so an app message id of zero cannot match message 0.
    if (message == 0)
        return false;
    if (message == app.instance || message == app.settingsRelay || message == app.lightControl ||
        message == app.voveDodaQuery)
        return true;
    switch (message) {
        case kWmDestroy:
        case kWmPowerBroadcast:
        case kWmActivate:
        case kWmClose:
        case kWmSysCommand:
            return true;
        default:
            return false;
    }
}

intptr_t CMainWnd::HandleCustomMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                       bool& handled) {
    // handled starts true; only the suspended path and the default case change it.
    handled = true;
    if (suspended_ && !AllowedWhileSuspended(message)) {
        if (message == hid::WM_DEVICE_ARRIVED || message == hid::WM_DEVICE_REMOVED) {
            // The discovery thread has already bound or freed the slot: the
            // message is handled once the system is back.
            deferredDeviceMessages_.emplace_back(message, static_cast<int>(wParam));
            return 0;
        }
        // While suspended, kWmClose is left to default handling, and every other blocked message
        // is marked handled and dropped.
        handled = message != kWmClose;
        return 0;
    }
    const AppMessages& app = RegisteredAppMessages();
    if (message != 0 && message == app.instance) {
        platform::DebugOutputF("软件标示 %d，%xd%xd", static_cast<int>(message),
                               static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
        // lParam 1: a second start asks for the window; 0 is the discovery
        // thread's own wake-up after its first pass.
        if (lParam != 0)
            startInTray_ = false;
        WakeUp();
        return 0;
    }
    if (message != 0 && message == app.settingsRelay) {
        // Relayed only when the settings window exists and is a Window; otherwise the message is
        // dropped.
        if (auto* settings = qobject_cast<Window*>(setWnd_.data()))
            settings->Post(message, wParam, lParam);
        return 0;
    }
    if (message != 0 && message == app.lightControl) {
        // Only wParam 1 with lParam 0 or 1 changes the state; other values are ignored.
        if (wParam == 1 && (lParam == 0 || lParam == 1))
            SetLightControl(static_cast<int>(lParam));
        return 0;
    }
    if (message != 0 && message == app.voveDodaQuery) {
        SendVoveDodaReport();
        return 0;
    }
    for (uint32_t game : gameMessages_) {
        if (game != 0 && message == game) {
            OnGameEvent(wParam, lParam);
            return 0;
        }
    }
    switch (message) {
        case kTrayNotifyMessage:
            if (lParam == kWmLButtonUp)
                ToggleFromTray();
            else if (lParam == kWmRButtonUp)
                SetWindowTimer(kTrayMenuTimer, 10);
            return 0;
        case kMsgKeyCaptureHook: {
            // The single-key capture hook belongs to the key page: 1 installs
            // it, 0 removes it.
            if (wParam > 1)
                return 0;
            // Capture changes first; then the key page gets KeyCaptureOn or KeyCaptureOff for its
            // edit control, with the same wParam.
            macroRecording_->SingleKeyCapture(wParam == 1);
            pages::RouteEvent capture;
            capture.route = wParam == 1 ? pages::Route::KeyCaptureOn : pages::Route::KeyCaptureOff;
            capture.control = "keyset_keyboard_text_edit";
            capture.wParam = wParam;
            PageHooksOf(pages::Owner::KeyPage).Handle(capture);
            return 0;
        }
        case kMsgInputCapture:
            macroRecording_->OnCaptureMessage(wParam, lParam);
            return 0;
        case kMsgMenuCommand: {
            // The name is taken and cleared before running, so a command queued while it runs is
            // kept.
            const QString name = pendingMenuCommand_;
            pendingMenuCommand_.clear();
            RunMenuCommand(name);
            return 0;
        }
        case kMsgShowSettingProgress:
            SetControlVisible(FindControl(QStringLiteral("setting_progress")), true);
            return 0;
        case kMsgLanguageChanged:
            OnLanguageChanged(wParam);
            return 0;
        case kMsgOpenSettings:
            // Its modal loop must not run inside the message dispatch.
            QMetaObject::invokeMethod(
                this, [this] { OpenSettingsWindow(true); }, Qt::QueuedConnection);
            return 0;
        case kMsgUpdateSeen:
            if (setBtn_)
                setBtn_->setProperty("foreimage", QString());
            SetControlVisible(updateBadge_, false);
            return 0;
        case hid::WM_DEVICE_ARRIVED:
            lifecycle_.OnDeviceArrived(static_cast<int>(wParam));
            return 0;
        case hid::WM_DEVICE_REMOVED:
            lifecycle_.OnDeviceRemoved(static_cast<int>(wParam));
            return 0;
        case device::kMsgFirmwareUpgrade:
            OnFirmwareUpgrade(wParam, lParam);
            return 0;
        case device::kMsgSettingsRead:
        // Both are claimed with no work, so they never reach default handling.
        case device::kMsgBatteryRead:
            return 0;
        case device::kMsgEntryNotice:
            OnEntryNotice(static_cast<int>(wParam), static_cast<int>(lParam));
            return 0;
        case kWmPowerBroadcast:
            // Other power events change nothing.
            if (wParam == kPbtApmSuspend)
                SetSuspended(true);
            else if (wParam == kPbtApmResumeAutomatic)
                SetSuspended(false);
            return 0;
        case kWmDisplayChange:
            platform::DebugOutput("显示器分辨率发生变化");
            // ApplyScale picks the scale again from the screen's new size and re-centres the
            // window.
            displayChanged_ = true;
            ApplyScale();
            return 0;
        case kWmDestroy:
            platform::DebugOutput("退出测试");
            Shutdown();
            // quit is queued, so this dispatch finishes before the event loop ends.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                      Qt::QueuedConnection);
            return 0;
        default:
            handled = false;
            return 0;
    }
}

void CMainWnd::OnTimer(unsigned id) {
    // Each timer is killed before its work, so every window timer fires once. kGameEventTimer
    // fires again only when RestoreAfterGameEvent sets it again.
    KillWindowTimer(id);
    switch (id) {
        case kScaleTimer:
            ApplyScale();
            update();
            // The audio link starts here once it exists.
            break;
        case kTrayMenuTimer:
            OpenTrayMenu();
            break;
        case kGameEventTimer:
            RestoreAfterGameEvent();
            break;
        case kReceiverPollTimer:
            lifecycle_.ReceiverLinkPoll();
            break;
        case kProfileSwitchTimer:
            profileBarPage_->OnSwitchTimer();
            break;
        default:
            break;
    }
}

void CMainWnd::OnDestroy() {
    tray_.Delete();
}

bool CMainWnd::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Activation sets attention directly. Enter and Leave change it only while the window
            // is inactive, because an active window keeps its last value. Every event still goes
            // on to Window::event.
            active_ = e->type() == QEvent::WindowActivate;
            SetAttention(active_);
            break;
        case QEvent::WindowStateChange:
            ShowMaximisedState(titleBar_);
            break;
        case QEvent::Wheel:
            if (setBtn1_)
                setBtn1_->setFocus();
            break;
        case QEvent::Enter:
            platform::DebugOutput("鼠标移入");
            SetAttention(active_ ? attention_ : true);
            break;
        case QEvent::Leave:
            platform::DebugOutput("鼠标移出");
            SetAttention(active_ ? attention_ : false);
            break;
        default:
            break;
    }
    return Window::event(e);
}

void CMainWnd::SetAttention(bool attention) {
    attention_ = attention;
    // Only devices whose product row has previewsLights get the value; rows without a device or
    // with an unknown type are skipped.
    for (DeviceRow& row : rows_) {
        const device::ProductRow* product =
            row.device ? device::ProductOfType(row.device->GetDeviceType()) : nullptr;
        if (product != nullptr && product->previewsLights)
            row.device->SetWindowAttention(attention);
    }
}

void CMainWnd::SetPageHiddenAll(bool hidden) {
    for (DeviceRow& row : rows_) {
        if (!row.device)
            continue;
        // Only products with previewFollowsPage follow the page's visibility; other devices keep
        // their state.
        const device::ProductRow* product = device::ProductOfType(row.device->GetDeviceType());
        if (product != nullptr && product->previewFollowsPage)
            row.device->SetPageHidden(hidden);
    }
}

void CMainWnd::WindowStart() {
    // 1. Registered messages reach the window over the session bus; there is
    //    no message filter to open.
    // 2. Tell other programs that this one controls the lighting.
    BroadcastLightState(1, 1);
    // 3. The stored language (Chinese texts were loaded in InitWindow).
    ApplyLanguage(ReadStoredLanguage());
    // 4. The slot list holds one slot per supported-device row already.
    // 5. One battery widget, page, device object and entry per model row.
    for (const device::ProductRow& product : device::BarProducts()) {
        // A product gets its page only when FindSlotRow finds a command slot for it; a negative
        // result skips the product.
        const int slot = device::FindSlotRow(product.vendorId, product.productId,
                                             product.deviceType, hid::kRoleCommand);
        if (slot >= 0)
            CreateOptionAndPage(slot);
    }
    RefreshNoDeviceIndicator();
    // 6-7. Hidden until the first discovery pass wakes the window.
    hide();
    // 8-9. Worker threads and the receiver event service.
    StartThreads();
    ConnectSleepSignal();
    if (QScreen* s = screen()) {
        // Geometry changes of the screen the window is on at start are posted as kWmDisplayChange,
        // so they reach ApplyScale through the message path.
        connect(s, &QScreen::geometryChanged, this, [this] { Post(kWmDisplayChange, 0, 0); });
    }
    // 10.
    SetWindowTimer(kScaleTimer, 100);
    initialised_ = true;
    // 11. The music-lighting settings load with the audio link.
}

void CMainWnd::StartThreads() {
    messageSink_ = std::make_unique<WindowMessageAdapter>(this);
    // The started flags let Shutdown stop only what was actually started.
    threadStarted_[kDiscoveryThreadSlot] =
        discovery_.Start(slots_, *messageSink_, RegisteredAppMessages().instance);
    device::ReceiverEventService::Instance().StartService();
    serviceStarted_ = true;
}

void CMainWnd::Shutdown() {
    // destroyed_ makes every later call return at once, and it also stops StartReceiverPoll from
    // setting its timer again.
    if (destroyed_)
        return;
    destroyed_ = true;
    // The last value of a drag still waiting reaches the profile file.
    if (lightingHooks_)
        lightingHooks_->Flush();
    hide();
    for (DeviceRow& row : rows_) {
        if (row.entry)
            row.entry->StopAllTimers();
    }
    KillWindowTimer(kReceiverPollTimer);
    KillWindowTimer(kGameEventTimer);
    // A device left in the game's mode would keep it after the program.
    gameLighting_.Restore();
    platform::JoinTexts texts;
    texts.signalled = "所有对象处于激发状态\n";
    texts.timedOut = "所有对象处于非激发状态，超时\n";
    texts.notRunning = "错误\n";
    // Only the discovery slot can hold a started thread; it is joined within kThreadJoinBound.
    // Every other slot just logs the not-running text and its number.
    for (int slot = 0; slot < kThreadSlotCount; ++slot) {
        if (slot == kDiscoveryThreadSlot && threadStarted_[static_cast<size_t>(slot)]) {
            // Never killed: the discovery thread's waits end on its stop
            // event, a send in progress is abandoned.
            discovery_.Stop(kThreadJoinBound, texts);
            threadStarted_[static_cast<size_t>(slot)] = false;
            continue;
        }
        platform::DebugOutput(texts.notRunning);
        platform::DebugOutputF("%d", slot);
    }
    if (serviceStarted_) {
        device::ReceiverEventService::Instance().StopService();
        serviceStarted_ = false;
    }
}

void CMainWnd::StartInTray() {
    // Sets the flag that WakeUp honours, so devices arriving later keep the window hidden.
    startInTray_ = true;
    hide();
    SetPageHiddenAll(true);
}

void CMainWnd::WakeUp() {
    RefreshNoDeviceIndicator();
    if (startInTray_) {
        // Devices arriving do not open a window that was started in the tray.
        SetPageHiddenAll(true);
        return;
    }
    SetPageHiddenAll(false);
    // Send is handled at once on the window's own thread, so the restore is done before the
    // delayed KeepOnScreen check is queued.
    Send(kWmSysCommand, kScRestore, 0);
    QTimer::singleShot(kRecentreCheckMs, this, [this] { KeepOnScreen(); });
    // The window comes to the front without staying on top; nothing sleeps
    // on the UI thread.
    raise();
    activateWindow();
}

void CMainWnd::ToggleFromTray() {
    // Clears startInTray_, so later wake-ups show the window. Child windows close either way; a
    // visible, non-minimised window is hidden, and otherwise it is shown, rescaled and brought
    // forward.
    startInTray_ = false;
    const bool shown = isVisible() && !isMinimized();
    CloseChildWindows();
    if (shown) {
        hide();
        SetPageHiddenAll(true);
        return;
    }
    show();
    ApplyScale();
    showNormal();
    raise();
    activateWindow();
    update();
    SetPageHiddenAll(false);
}

void CMainWnd::ApplyScale() {
    const bool shown = isVisible() && !isMinimized();
    // Uses the window's screen, else the primary one; with no screen at all the scale stays 96.
    // For example, a 2560x1440 screen gives 144.
    QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    int dpi = 96;
    if (s != nullptr) {
        const QRect full = s->geometry();
        dpi = ScaleForMonitor(full.width(), full.height());
    }
    dpi = CheckedScale(dpi);
    SetDPI(dpi);
    CenterWindow();
    // The earlier visibility is kept: a hidden or minimised window is hidden again after centring.
    if (shown) {
        show();
        // The window manager may frame the new size after this move.
        QTimer::singleShot(kRecentreCheckMs, this, [this] { KeepOnScreen(); });
    } else {
        hide();
    }
}

void CMainWnd::RegisterChildWindow(QWidget* child) {
    // Fills the first slot that is empty or whose window was deleted; when every slot holds a live
    // window, the child is not recorded.
    for (QPointer<QWidget>& slot : childWindows_) {
        if (!slot) {
            slot = child;
            return;
        }
    }
}

void CMainWnd::CloseChildWindows() {
    for (QPointer<QWidget>& child : childWindows_) {
        if (child)
            child->close();
    }
}

void CMainWnd::OpenTrayMenu() {
    // The menu window is created once at 160x120 and then reused; a failed Create deletes it and
    // nothing is shown.
    if (!menuWindow_) {
        auto* menu = new CTrayMenuWnd(this);
        if (!menu->Create(nullptr, QString(), 160, 120)) {
            delete menu;
            return;
        }
        menuWindow_ = menu;
    }
    auto* menu = static_cast<CTrayMenuWnd*>(menuWindow_.data());
    menu->Popup();
}

void CMainWnd::ToggleLightControl() {
    // Any nonzero state counts as on and becomes 0; 0 becomes 1. The new state is then broadcast.
    SetLightControl(lightControl_ == 0 ? 1 : 0);
    BroadcastLightState(1, lightControl_);
}

void CMainWnd::SetLightControl(int state) {
    // Nonzero shows the on text, and the state goes to every row that has a device.
    lightControl_ = state;
    SetTextId(FindControl(QStringLiteral("control_light_status")),
              state != 0 ? QStringLiteral("main_light_control_on")
                         : QStringLiteral("main_light_control_off"));
    for (DeviceRow& row : rows_) {
        if (row.device)
            row.device->SetLightControl(state);
    }
}

void CMainWnd::SetSuspended(bool suspended) {
    // A call with the current state does nothing. Suspending sets every device's light control to
    // 0; resuming restores lightControl_ and then replays the deferred arrivals and removals in
    // the order they came.
    if (suspended == suspended_)
        return;
    suspended_ = suspended;
    for (DeviceRow& row : rows_) {
        if (row.device)
            row.device->SetLightControl(suspended ? 0 : lightControl_);
    }
    if (suspended)
        return;
    std::deque<std::pair<uint32_t, int>> deferred;
    // Swapped into a local first, so the member is empty before the replay runs.
    deferred.swap(deferredDeviceMessages_);
    for (const auto& [message, slot] : deferred) {
        if (message == hid::WM_DEVICE_ARRIVED)
            lifecycle_.OnDeviceArrived(slot);
        else
            lifecycle_.OnDeviceRemoved(slot);
    }
}

void CMainWnd::OnPrepareForSleep(bool sleeping) {
    // Posted, so the sleep signal never waits on the window's thread; HandleCustomMessage turns it
    // into SetSuspended.
    Post(kWmPowerBroadcast, sleeping ? kPbtApmSuspend : kPbtApmResumeAutomatic, 0);
}

intptr_t CMainWnd::SendToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return Send(message, wParam, lParam);
}

void CMainWnd::PostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Post(message, wParam, lParam);
}

void CMainWnd::StartReceiverPoll(int ms) {
    if (!destroyed_)
        SetWindowTimer(kReceiverPollTimer, static_cast<unsigned>(ms));
}

void CMainWnd::SendEntryNotice(int row, int linkUp) {
    // Sent, so a calling worker thread blocks until HandleCustomMessage has passed the notice to
    // OnEntryNotice.
    Send(device::kMsgEntryNotice, static_cast<uintptr_t>(row), linkUp);
}

void CMainWnd::OnGameEvent(uintptr_t w, intptr_t v) {
    device::CVornelUSBDevice* current = CurrentDevice();
    // The mode count comes from the keyboard's mode values, or else from its light page's mode
    // names; with neither, it is 0. The restore timer is set after each event.
    int modeCount = 0;
    if (auto* keyboard = dynamic_cast<device::CVornelKeyboardDevice*>(current))
        modeCount = static_cast<int>(keyboard->ModeValues().size());
    else if (const CLightControlUI* light =
                 current != nullptr ? LightPageOf(PageOfRow(current->GetModelRow())) : nullptr)
        modeCount = static_cast<int>(light->ModeNames().size());
    gameLighting_.OnEvent(current, current != nullptr ? ProfileOf(current) : nullptr, modeCount, w,
                          v);
    SetWindowTimer(kGameEventTimer, device::GameLighting::kRestoreDelayMs);
}

void CMainWnd::RestoreAfterGameEvent() {
    // While Restore returns true, the timer is set again, so the restore is retried every
    // kRestoreDelayMs.
    if (gameLighting_.Restore())
        SetWindowTimer(kGameEventTimer, device::GameLighting::kRestoreDelayMs);
}

}  // namespace ui
