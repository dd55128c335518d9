/*
 * Runs macro recording for the main window. The constructor picks a capture backend and wraps it
 * in an InputCapture whose callback posts each captured event to the window as kMsgInputCapture.
 * It also installs an application-wide event filter. Handle turns the macro page's record, insert
 * and replace routes into Start, and its stop route into Stop: Start installs capture and locks
 * the bars, and Stop uninstalls it and unlocks them. Posted events come back through
 * OnCaptureMessage, which gives them to the single-key sink or to the page that is recording. With
 * the fed backend, the filter feeds it the window's own keys and clicks.
 */
#include "ui/main_window/macro_recording.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>

#include "device/usb_device.h"
#include "macro/x11_input_capture.h"
#include "platform/debug_output.h"
#include "ui/dialogs/msg_wnd.h"
#include "ui/framework/control_ops.h"
#include "ui/main_window/main_wnd.h"
#include "ui/pages/macro_control_ui.h"

namespace ui {

namespace {

// The callback's 64-bit words are cast to uintptr_t and intptr_t for Post, and this assertion
// keeps that cast from narrowing them.
static_assert(sizeof(uintptr_t) == 8 && sizeof(intptr_t) == 8,
              "a captured event travels in two 64-bit message words");

// These are text ids handed to ShowTextMessage, not the texts themselves.
constexpr const char* kCaptureFailedText = "macro_capture_failed_text";
constexpr const char* kWindowOnlyText = "macro_capture_window_only_text";

// X11 capture is used only when the environment selects it and MakeX11CaptureBackend returns a
// backend. Every other case, a failed X11 backend included, falls back to the fed backend, which
// the event filter drives.
std::unique_ptr<macro::CaptureBackend> ChooseBackend() {
    const macro::CaptureEnvironment env = macro::ReadCaptureEnvironment();
    if (macro::ChooseCaptureSource(env) == macro::CaptureSource::X11)
        if (auto backend = macro::MakeX11CaptureBackend(env.display))
            return backend;
    return std::make_unique<macro::FedCaptureBackend>();
}

// Device types 2 and 6 get the mouse action set; every other type, unknown ones included, gets the
// keyboard set.
int AllowedActionsOf(const device::CVornelUSBDevice& device) {
    switch (device.GetDeviceType()) {
        case 2:
        case 6:
            return macro::kMouseAllowedActions;
        default:
            return macro::kKeyboardAllowedActions;
    }
}

bool IsLockKey(int key) {
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

// Maps a Qt button to 1, 2, 3, 8 or 9; any other button yields 0.
uint8_t XButtonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::MiddleButton:
            return 2;
        case Qt::RightButton:
            return 3;
        case Qt::BackButton:
            return 8;
        case Qt::ForwardButton:
            return 9;
        default:
            return 0;
    }
}

}  // namespace

MacroRecording::MacroRecording(CMainWnd* window, std::unique_ptr<macro::CaptureBackend> backend)
    : window_(window) {
    if (!backend)
        backend = ChooseBackend();
    // fed_ stays null unless the backend is a FedCaptureBackend, and the event filter feeds events
    // only through it.
    fed_ = dynamic_cast<macro::FedCaptureBackend*>(backend.get());
    // Both callbacks hold a QPointer. Once the window is gone, a capture post returns false and a
    // menu command is dropped, instead of touching a deleted window.
    QPointer<CMainWnd> target(window);
    capture_ = std::make_unique<macro::InputCapture>(
        std::move(backend), [target](uint64_t wParam, int64_t lParam) {
            // A post never waits for the UI thread; a window that is gone
            // takes nothing.
            return target && target->Post(kMsgInputCapture, static_cast<uintptr_t>(wParam),
                                          static_cast<intptr_t>(lParam));
        });
    platform::DebugOutputF("input capture: %s", capture_->BackendName());
    SetMacroMenuCommandSink([target](const QString& name) {
        if (target)
            target->MenuCommand(name);
    });
    // A filter on qApp sees the events of every widget in the application, child windows included.
    qApp->installEventFilter(this);
}

// Undoes the constructor: the filter and the menu sink go first, then capture is uninstalled.
MacroRecording::~MacroRecording() {
    qApp->removeEventFilter(this);
    SetMacroMenuCommandSink(nullptr);
    capture_->Uninstall();
}

void MacroRecording::PreparePage(CMacroControlUI& page, device::CVornelUSBDevice& device) const {
    page.SetOwner(window_);
    CMainWnd* window = window_;
    page.SetMessenger([window](const std::string& id, int buttons) {
        return window->ShowTextMessage(QString::fromStdString(id), buttons);
    });
    page.SetAllowedActions(AllowedActionsOf(device));
    page.SetFolder(device.UserDataFolder());
}

// Null when there is no current device, or when the visible widget of "device_switch" holds no
// macro page. Allowed actions are set on every call; the folder is set only while the page has
// none.
CMacroControlUI* MacroRecording::CurrentPage() const {
    device::CVornelUSBDevice* device = window_->CurrentDevice();
    if (device == nullptr)
        return nullptr;
    auto* pages =
        qobject_cast<QStackedWidget*>(window_->FindControl(QStringLiteral("device_switch")));
    CMacroControlUI* page = MacroPageIn(pages != nullptr ? pages->currentWidget() : nullptr);
    if (page == nullptr)
        return nullptr;
    // Cheap when nothing changed: the folder is the one the page holds.
    page->SetAllowedActions(AllowedActionsOf(*device));
    if (!page->HasFolder())
        page->SetFolder(device->UserDataFolder());
    return page;
}

// Returns false only when there is no current macro page. The four recording routes always count
// as handled, even when a recording already runs; other routes go to the page's own Handle.
bool MacroRecording::Handle(const pages::RouteEvent& event) {
    using pages::Route;
    CMacroControlUI* page = CurrentPage();
    if (page == nullptr)
        return false;
    switch (event.route) {
        case Route::MacroRecordStart:
            if (!Recording())
                Start(page->ConstantTimeChosen() ? macro::TimeMode::Constant
                                                 : macro::TimeMode::Recorded,
                      macro::CaptureMode::Append);
            return true;
        case Route::MacroRecordStop:
            Stop();
            return true;
        case Route::MacroRecordInsert: {
            if (Recording())
                return true;
            // The row's argument: hook mode x 10 + time choice (1 recorded
            // or the fixed delay when chosen, 2 constant, 3 ignored).
            const int hookMode = event.index / 10;
            // For example, index 32 gives hook mode 3 and choice 2, a constant-time capture. Any
            // choice other than 2 or 3 follows the page's constant-time setting.
            const int choice = event.index % 10;
            macro::TimeMode time = choice == 3                  ? macro::TimeMode::Ignored
                                   : choice == 2                ? macro::TimeMode::Constant
                                   : page->ConstantTimeChosen() ? macro::TimeMode::Constant
                                                                : macro::TimeMode::Recorded;
            const auto mode = macro::CaptureModeFromInt(hookMode);
            // A hook mode that CaptureModeFromInt rejects starts nothing, but the route still
            // counts as handled.
            if (mode)
                Start(time, *mode);
            return true;
        }
        case Route::MacroReplaceStep:
            if (!Recording())
                Start(macro::TimeMode::Ignored, macro::CaptureMode::Replace);
            return true;
        default:
            return page->Handle(event);
    }
}

// Returns false and changes nothing when there is no page or a recording runs.
bool MacroRecording::Start(macro::TimeMode time, macro::CaptureMode mode) {
    CMacroControlUI* page = CurrentPage();
    if (page == nullptr || Recording())
        return false;
    // Said once, before anything records: while recording, typed keys
    // only feed the recording.
    if (!capture_->Global() && !windowNoticeShown_) {
        windowNoticeShown_ = true;
        window_->ShowTextMessage(QString::fromLatin1(kWindowOnlyText), kMessageInfo);
    }
    // Single-key capture gives way: modes never stack.
    capture_->Uninstall();
    // A page that refuses to start leaves capture uninstalled.
    if (!page->StartRecording(time, mode))
        return false;
    if (!capture_->Install(static_cast<int>(mode), true, true)) {
        // Shown as a failure, not as a recording that records nothing.
        page->StopRecording();
        window_->ShowTextMessage(QString::fromLatin1(kCaptureFailedText), kMessageInfo);
        return false;
    }
    // recordingPage_ is set last, so Recording() turns true only after capture is installed.
    // BarLock(true, false) here is paired with BarLock(true, true) in Stop.
    recordingPage_ = page;
    window_->BarLock(true, false);
    return true;
}

void MacroRecording::Stop() {
    if (!Recording()) {
        return;
    }
    // recordingPage_ is cleared before StopRecording runs, so Recording() is already false during
    // the page's stop. The QPointer copy skips a page that was deleted meanwhile.
    QPointer<CMacroControlUI> page = recordingPage_;
    recordingPage_ = nullptr;
    capture_->Uninstall();
    window_->BarLock(true, true);
    if (page)
        page->StopRecording();
}

// With no recording, any single-key capture that is installed is removed.
void MacroRecording::StopAll() {
    if (Recording())
        Stop();
    else
        capture_->Uninstall();
}

void MacroRecording::SingleKeyCapture(bool on) {
    // Ignored while recording, so the recording's capture is never replaced.
    if (Recording())
        return;
    if (on)
        capture_->Install(static_cast<int>(macro::CaptureMode::SingleKey), true, false);
    else
        capture_->Uninstall();
}

void MacroRecording::OnCaptureMessage(uint64_t wParam, int64_t lParam) {
    // Nothing happens when Accept yields no event. In single-key mode, events go only to the sink
    // and are dropped when none is set.
    const auto event = capture_->Accept(wParam, lParam);
    if (!event)
        return;
    const auto mode = capture_->Mode();
    if (mode == macro::CaptureMode::SingleKey) {
        if (singleKeySink_)
            singleKeySink_(*event);
        return;
    }
    if (!IsKey(event->kind) && mode == macro::CaptureMode::Append)
        platform::DebugOutput("WM_HOOK_KEY_MSMACRO");
    if (recordingPage_)
        recordingPage_->OnInput(*event);
}

bool MacroRecording::eventFilter(QObject* watched, QEvent* event) {
    // Only installed capture and widget targets are looked at. Nothing is consumed except key
    // events while recording.
    if (!capture_->Installed() || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // An event that a widget leaves to its parent reaches the filter again;
    // it is fed once.
    bool top = false;
    // Only the two key types and the two button types update the remembered event; for other
    // events top stays false.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto stamp = static_cast<QInputEvent*>(event)->timestamp();
        top = !(event == lastEvent_ && event->type() == lastType_ && stamp == lastStamp_);
        lastEvent_ = event;
        lastType_ = event->type();
        lastStamp_ = stamp;
    }
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Native scan codes below 8 are not fed, and the rest are fed 8 lower (38 becomes 30).
            // Auto-repeats are skipped, so a held key is fed once per press and release.
            if (top && fed_ != nullptr && key->nativeScanCode() >= 8 && !key->isAutoRepeat())
                fed_->Feed({event->type() == QEvent::KeyPress ? macro::InputKind::KeyPress
                                                              : macro::InputKind::KeyRelease,
                            static_cast<uint16_t>(key->nativeScanCode() - 8), 0, 0, 0,
                            macro::CaptureClockMs()});
            // While recording, typed keys only feed the recording (Space
            // would press the focused button); lock keys keep working.
            if (Recording() && !IsLockKey(key->key()))
                return true;
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is in global screen coordinates and the button is the number from
            // XButtonOf.
            if (top && fed_ != nullptr) {
                const QPoint at = mouse->globalPosition().toPoint();
                fed_->Feed(
                    {event->type() == QEvent::MouseButtonPress ? macro::InputKind::ButtonPress
                                                               : macro::InputKind::ButtonRelease,
                     0, XButtonOf(mouse->button()), at.x(), at.y(), macro::CaptureClockMs()});
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
