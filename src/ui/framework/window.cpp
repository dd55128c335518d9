/*
 * Builds a top-level widget from a skin layout and wires each created control, so that user
 * actions become named notifications passed to Notify. It also runs a message queue that other
 * threads fill with Send and Post. Senders wake the UI thread through an eventfd, or through a
 * posted drain event when the eventfd could not be opened; the queue then calls DispatchMessage,
 * which tries HandleCustomMessage and falls back to DefaultMessage. Per-control and window timers,
 * DPI scaling from design sizes, fonts and close handling live here too. Every control signal is
 * filtered through IsUserChange, so the program's own changes stay silent.
 */
#include "ui/framework/window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "platform/debug_output.h"
#include "ui/framework/application.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/layout_loader.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window_messages.h"

namespace ui {
namespace {

// Two event types, each registered once: one asks the window to drain its queue, and the other
// raises the window-init notification after Create has returned.
QEvent::Type DrainEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type InitEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The leading underscore keeps the attribute bridge from passing these bookkeeping properties to
// SetAttribute as skin attributes.
constexpr const char* kWiredProperty = "_qx70Wired";
constexpr const char* kComboIndexProperty = "_qx70Index";

// Design values are given at 96 DPI, and integer division truncates: 100 at 144 DPI gives 150, and
// 15 at 120 DPI gives 1800 / 96 = 18.
int ScaleValue(int value, int dpi) {
    return value * dpi / 96;
}

}  // namespace

Window::Window(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Worker threads wake the window through an eventfd: nothing but the
    // queue (guarded by its own mutex) is shared with them, so the hand-over
    // stays visible to ThreadSanitizer.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // When eventfd fails, wakeFd_ stays negative and the wake callback below posts a drain event
    // instead.
    if (wakeFd_ >= 0) {
        wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
        connect(wakeNotifier_, &QSocketNotifier::activated, this, [this] {
            // Reading resets the eventfd counter, so any number of writes since the last drain
            // cost one wake-up, and that single Drain handles every queued message.
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
            queue_->Drain();
        });
    }
    // The first callback runs each message on the UI thread; the second is what the queue calls to
    // wake that thread.
    queue_ = std::make_unique<MessageQueue>(
        [this](uint32_t m, uintptr_t w, intptr_t l) { return DispatchMessage(m, w, l); },
        [this] {
            if (wakeFd_ >= 0) {
                const uint64_t one = 1;
                [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
            } else {
                QCoreApplication::postEvent(this, new QEvent(DrainEventType()));
            }
        });
}

Window::~Window() {
    // The queue is closed before the eventfd and its notifier go, and the notifier is deleted
    // before the descriptor it watches is closed.
    queue_->Close();
    delete wakeNotifier_;
    wakeNotifier_ = nullptr;
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
    // Children go first, while the timer tables they unregister from still exist.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
    // Only timers still in the tables are deleted here; those removed by KillTimer or
    // KillWindowTimer were already handed to deleteLater.
    for (auto& [key, timer] : controlTimers_)
        delete timer;
    for (auto& [id, timer] : windowTimers_)
        delete timer;
    controlTimers_.clear();
    windowTimers_.clear();
}

bool Window::Create(QWidget* parent, const QString& title, int width, int height) {
    // What the build and InitWindow put on the controls is the program's.
    const ProgramChange program;
    // Keeping the Window flag leaves the widget top-level while tying it to the given parent.
    if (parent != nullptr)
        setParent(parent, windowFlags() | Qt::Window);
    setWindowTitle(title);
    LayoutLoader loader([this](const QString& cls, QWidget* p) { return CreateControl(cls, p); });
    QWidget* root = loader.Build(GetSkinFile(), this);
    // A failed build leaves the window without a root or layout; nothing is wired and the caller
    // gets false.
    if (root == nullptr)
        return false;
    root_ = root;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root);
    // Only controls the loader created are wired. Created holds QPointers, so controls deleted
    // during the build are skipped.
    for (const QPointer<QWidget>& w : loader.Created()) {
        if (w)
            WireControl(w);
    }
    designSize_ = QSize(width, height);
    // Only the window's own size is scaled here; children keep their design geometry until SetDPI
    // scales them.
    resize(ScaleValue(width, dpi_), ScaleValue(height, dpi_));
    TextManager::Instance().ApplyTexts(this);
    ApplyFonts();
    InitWindow();
    // Posted rather than sent, so the window-init notification arrives from the event loop after
    // Create has returned.
    QCoreApplication::postEvent(this, new QEvent(InitEventType()));
    return true;
}

void Window::CenterWindow() {
    // Falls back to the primary screen when screen() is null.
    QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr)
        return;
    const QRect available = s->availableGeometry();
    const QRect frame = frameGeometry();
    const QPoint frameOffset = pos() - frame.topLeft();
    // The frame's centre goes to the centre of the available area: a 400x300 frame on an area
    // centred at (960,520) gets its corner at (760,370), plus any offset between pos() and the
    // frame's corner.
    move(available.center() - QPoint(frame.width() / 2, frame.height() / 2) + frameOffset);
}

void Window::KeepOnScreen() {
    QScreen* s = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (s == nullptr || !isVisible() || isMinimized())
        return;
    // Only a window that reaches outside the available area is moved, and then to the centre.
    if (!s->availableGeometry().contains(frameGeometry()))
        CenterWindow();
}

int Window::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    // A local loop: modalLoop_ points at it only while exec runs, and Close or closeEvent end it.
    QEventLoop loop;
    modalLoop_ = &loop;
    // Opened after show and before exec, so marks from the caller's context do not make the user's
    // input in the modal window look like the program's; they come back when the scope ends.
    const NestedLoopScope fresh;
    const int result = loop.exec();
    modalLoop_ = nullptr;
    return result;
}

void Window::Close(int result) {
    // outsideClose_ is set only while closeEvent calls OnCloseRequest. Close then only records
    // that the close is accepted, and with which result.
    if (outsideClose_) {
        // Called from OnCloseRequest: the close under way goes on (Qt
        // ignores a nested close()).
        outsideCloseAccepted_ = true;
        closeResult_ = result;
        return;
    }
    // closing_ tells closeEvent that this close is the window's own, so OnCloseRequest is not
    // asked again.
    closing_ = true;
    close();
    closing_ = false;
    // Ends ShowModal's loop with the given result.
    if (modalLoop_ != nullptr)
        modalLoop_->exit(result);
}

QWidget* Window::FindControl(const QString& name) const {
    if (name.isEmpty())
        return nullptr;
    // The root is matched here because FindSubControlByName searches only below the widget it is
    // given.
    if (root_ && root_->objectName().compare(name, Qt::CaseInsensitive) == 0)
        return root_;
    return FindSubControlByName(root_, name);
}

Window::TitleBar Window::FindTitleBar() const {
    // Fixed names, matched without case. A missing button gives a null entry, which the control
    // setters ignore.
    return {FindControl(QStringLiteral("closebtn")), FindControl(QStringLiteral("maxbtn")),
            FindControl(QStringLiteral("restorebtn")), FindControl(QStringLiteral("minbtn")),
            FindControl(QStringLiteral("menubtn"))};
}

void Window::ShowMaximisedState(const TitleBar& bar) {
    // Shows exactly one of the maximise and restore buttons, matching the current state.
    const bool maximised = isMaximized();
    SetControlVisible(bar.max, !maximised);
    SetControlVisible(bar.restore, maximised);
}

QWidget* Window::BuildLayout(const QString& resource, QWidget* parent) {
    const ProgramChange program;
    LayoutLoader loader([this](const QString& cls, QWidget* p) { return CreateControl(cls, p); });
    QWidget* built = loader.Build(resource, parent);
    if (built == nullptr)
        return nullptr;
    // The built subtree joins the parent's layout only when the parent has one.
    if (parent != nullptr && parent->layout() != nullptr)
        parent->layout()->addWidget(built);
    // Built after a language change, it shows the current language and
    // fonts too.
    TextManager::Instance().ApplyTexts(built);
    ApplyFontIds(built);
    for (const QPointer<QWidget>& w : loader.Created()) {
        if (w)
            WireControl(w);
    }
    // At 96 DPI the design values already fit; otherwise the new subtree is scaled to match what
    // SetDPI did to the rest of the window.
    if (dpi_ != 96) {
        ApplyScale(built, dpi_);
        for (QWidget* child : built->findChildren<QWidget*>())
            ApplyScale(child, dpi_);
    }
    return built;
}

void Window::WireControls(QWidget* root) {
    if (root == nullptr)
        return;
    // WireControl skips controls already marked, so a repeat pass over the same tree adds no
    // duplicate connections.
    WireControl(root);
    for (QWidget* child : root->findChildren<QWidget*>())
        WireControl(child);
}

void Window::SendNotify(QWidget* sender, const QString& type, uintptr_t wParam, intptr_t lParam) {
    Dispatch(Notification{type, sender, wParam, lParam});
}

void Window::Dispatch(const Notification& notification) {
    // Held for the whole of Notify, so any control change a handler makes counts as the program's.
    NotifyScope scope;
    Notify(notification);
}

void Window::WireControl(QWidget* control) {
    // The marker makes wiring idempotent; without it, a second call would connect every signal
    // again and notify twice.
    if (control == nullptr || control->property(kWiredProperty).toBool())
        return;
    control->setProperty(kWiredProperty, true);
    // Pointer and focus notifications come from an event filter; a custom
    // control raises those itself (it knows which of its parts were hit).
    if (!control->property(kCustomControlProperty).toBool())
        control->installEventFilter(this);

    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::toggled, this, [this, button](bool checked) {
            // toggled fires for setChecked too; IsUserChange drops the calls made under a
            // ProgramChange.
            if (IsUserChange())
                SendNotify(button, notify::kSelectChanged, checked ? 1 : 0);
        });
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (IsUserChange())
                SendNotify(button, notify::kClick);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // The starting index is stored so that the first user change can report where it came
        // from.
        combo->setProperty(kComboIndexProperty, combo->currentIndex());
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
            // Read before it is overwritten: the notification carries the new index as wParam and
            // the old one as lParam. The stored index is updated for program changes as well, so
            // "previous" stays correct.
            const int previous = combo->property(kComboIndexProperty).toInt();
            combo->setProperty(kComboIndexProperty, index);
            if (IsUserChange())
                SendNotify(combo, notify::kItemSelect, static_cast<uintptr_t>(index), previous);
        });
        if (QLineEdit* edit = combo->lineEdit()) {
            connect(edit, &QLineEdit::textEdited, this, [this, combo] {
                if (IsUserChange())
                    SendNotify(combo, notify::kTextChanged);
            });
        }
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(control)) {
        connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
            // valueChanged is ignored while the handle is held down. A drag reports through
            // kMoveValueChanged, then once through kValueChanged on release.
            if (IsUserChange() && !slider->isSliderDown())
                SendNotify(slider, notify::kValueChanged, static_cast<uintptr_t>(value));
        });
        connect(slider, &QAbstractSlider::sliderMoved, this, [this, slider](int value) {
            if (IsUserChange())
                SendNotify(slider, notify::kMoveValueChanged, static_cast<uintptr_t>(value));
        });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] {
            if (IsUserChange())
                SendNotify(slider, notify::kValueChanged, static_cast<uintptr_t>(slider->value()));
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (IsUserChange())
                SendNotify(edit, notify::kTextChanged);
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
            if (IsUserChange())
                SendNotify(edit, notify::kReturn);
        });
    } else if (auto* text = qobject_cast<QTextEdit*>(control)) {
        connect(text, &QTextEdit::textChanged, this, [this, text] {
            if (IsUserChange())
                SendNotify(text, notify::kTextChanged);
        });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        connect(plain, &QPlainTextEdit::textChanged, this, [this, plain] {
            if (IsUserChange())
                SendNotify(plain, notify::kTextChanged);
        });
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        connect(spin, &QSpinBox::valueChanged, this, [this, spin](int value) {
            if (IsUserChange())
                SendNotify(spin, notify::kValueChanged, static_cast<uintptr_t>(value));
        });
    } else if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        // Clicks and activations report only the row; the column is dropped.
        connect(view, &QAbstractItemView::clicked, this, [this, view](const QModelIndex& index) {
            if (IsUserChange())
                SendNotify(view, notify::kItemClick, static_cast<uintptr_t>(index.row()));
        });
        connect(view, &QAbstractItemView::activated, this, [this, view](const QModelIndex& index) {
            if (IsUserChange())
                SendNotify(view, notify::kItemActivate, static_cast<uintptr_t>(index.row()));
        });
        if (view->selectionModel() != nullptr) {
            connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this, view](const QModelIndex& current, const QModelIndex& previous) {
                        // A view whose signals the program blocked is being
                        // refilled; its selection model is not blocked with it.
                        if (IsUserChange() && !view->signalsBlocked())
                            SendNotify(view, notify::kItemSelect,
                                       static_cast<uintptr_t>(current.row()), previous.row());
                    });
        }
    }
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    // Every event of a wired control passes here, paints and timers too: the
    // kind comes first, the control's properties only for the few that notify.
    const char* type = nullptr;
    intptr_t lParam = 0;
    switch (event->type()) {
        case QEvent::FocusIn:
            type = notify::kSetFocus;
            break;
        case QEvent::FocusOut:
            type = notify::kKillFocus;
            break;
        case QEvent::Enter:
            type = notify::kMouseEnter;
            break;
        case QEvent::Leave:
            type = notify::kMouseLeave;
            break;
        case QEvent::MouseButtonDblClick:
            type = notify::kDbClick;
            break;
        case QEvent::ContextMenu: {
            const QPoint p = static_cast<QContextMenuEvent*>(event)->pos();
            type = notify::kMenu;
            // Packs the point with y shifted left 16 bits and x kept to its low 16 bits: (30, 5)
            // gives (5 << 16) | 30 = 327710.
            lParam = (static_cast<intptr_t>(p.y()) << 16) | (p.x() & 0xFFFF);
            break;
        }
        default:
            break;
    }
    if (type != nullptr) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Events of disabled controls raise nothing.
        if (w != nullptr && w->isEnabled() && w->property(kWiredProperty).toBool())
            SendNotify(w, QString::fromLatin1(type), 0, lParam);
    }
    // The event always goes on to the control; the filter only observes.
    return QWidget::eventFilter(watched, event);
}

bool Window::SetTimer(QWidget* control, unsigned id, unsigned elapseMs) {
    if (control == nullptr)
        return false;
    const auto key = std::make_pair(static_cast<QObject*>(control), id);
    // operator[] inserts a null entry on first use, so a timer is made once per (control, id). A
    // repeat call restarts the existing timer with the new interval.
    QTimer*& timer = controlTimers_[key];
    if (timer == nullptr) {
        timer = new QTimer(this);
        // The QPointer makes the timeout skip a control that was deleted before its timer was
        // killed.
        QPointer<QWidget> target(control);
        connect(timer, &QTimer::timeout, this, [this, target, id] {
            if (target)
                SendNotify(target, notify::kTimer, id);
        });
        // Hooked once per control however many ids it has. Keys hold QObject*, so the pointer that
        // destroyed passes matches them.
        if (!control->property("_qx70TimerWatch").toBool()) {
            control->setProperty("_qx70TimerWatch", true);
            connect(control, &QObject::destroyed, this,
                    [this](QObject* gone) { KillTimersOf(gone); });
        }
    }
    // elapseMs is narrowed to int; the timer repeats until it is killed.
    timer->start(static_cast<int>(elapseMs));
    return true;
}

bool Window::KillTimer(QWidget* control, unsigned id) {
    auto it = controlTimers_.find(std::make_pair(static_cast<QObject*>(control), id));
    if (it == controlTimers_.end())
        return false;
    it->second->stop();
    // deleteLater allows KillTimer to be called from inside the same timer's timeout.
    it->second->deleteLater();
    controlTimers_.erase(it);
    return true;
}

void Window::KillTimers(QWidget* control) {
    KillTimersOf(control);
}

void Window::KillTimersOf(QObject* control) {
    // erase returns the next iterator, so removing entries during the walk skips none.
    for (auto it = controlTimers_.begin(); it != controlTimers_.end();) {
        if (it->first.first == control) {
            it->second->stop();
            it->second->deleteLater();
            it = controlTimers_.erase(it);
        } else {
            ++it;
        }
    }
}

bool Window::HasTimer(QWidget* control, unsigned id) const {
    return controlTimers_.count(std::make_pair(static_cast<QObject*>(control), id)) != 0;
}

bool Window::SetWindowTimer(unsigned id, unsigned elapseMs) {
    // These timeouts go through DispatchMessage as kWmTimer, so HandleCustomMessage sees them
    // first and they run as program changes.
    QTimer*& timer = windowTimers_[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { DispatchMessage(kWmTimer, id, 0); });
    }
    timer->start(static_cast<int>(elapseMs));
    return true;
}

bool Window::KillWindowTimer(unsigned id) {
    auto it = windowTimers_.find(id);
    if (it == windowTimers_.end())
        return false;
    it->second->stop();
    it->second->deleteLater();
    windowTimers_.erase(it);
    return true;
}

intptr_t Window::Send(uint32_t message, uintptr_t wParam, intptr_t lParam,
                      const platform::StopEvent* abandonOn) {
    return queue_->Send(message, wParam, lParam, abandonOn);
}

bool Window::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return queue_->Post(message, wParam, lParam);
}

void Window::CloseMessageQueue() {
    queue_->Close();
}

intptr_t Window::DispatchMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Messages and window timers run the program's code.
    const ProgramChange program;
    // A subclass claims a message by setting handled; otherwise the default handling runs, and its
    // result is returned.
    bool handled = false;
    const intptr_t result = HandleCustomMessage(message, wParam, lParam, handled);
    if (handled)
        return result;
    return DefaultMessage(message, wParam, lParam);
}

intptr_t Window::HandleCustomMessage(uint32_t, uintptr_t, intptr_t, bool& handled) {
    handled = false;
    return 0;
}

QWidget* Window::CreateControl(const QString&, QWidget*) {
    return nullptr;
}

QWidget* Window::BuildSubLayout(const QString& resource, QWidget* parent) {
    // A layout that names itself, directly or through another, would never
    // end; real pages nest two or three deep.
    static thread_local int depth = 0;
    // The per-thread depth counts sub-layout builds nested inside one another. At 8 the build is
    // refused and the caller gets null.
    if (depth >= 8) {
        platform::DebugOutputF("layout %s nested too deep", qPrintable(resource));
        return nullptr;
    }
    ++depth;
    LayoutLoader loader([this](const QString& cls, QWidget* p) { return CreateControl(cls, p); });
    QWidget* built = loader.Build(resource, parent);
    // Decremented before the result is checked, so a failed build leaves the count balanced.
    --depth;
    if (built == nullptr)
        return nullptr;
    // The outer build wires what it created itself; these it never saw.
    for (const QPointer<QWidget>& w : loader.Created()) {
        if (w)
            WireControl(w);
    }
    return built;
}

intptr_t Window::DefaultMessage(uint32_t message, uintptr_t wParam, intptr_t) {
    switch (message) {
        case kWmClose:
            // closing_ is false here, so closeEvent treats this as a close from outside and asks
            // OnCloseRequest.
            close();
            return 0;
        case kWmTimer:
            OnTimer(static_cast<unsigned>(wParam));
            return 0;
        case kWmSysCommand:
            if (wParam == kScRestore) {
                showNormal();
                raise();
                activateWindow();
            } else if (wParam == kScMinimize) {
                showMinimized();
            } else if (wParam == kScMaximize) {
                showMaximized();
            } else if (wParam == kScClose) {
                // Only asks the window: it closes only if OnCloseRequest calls Close.
                OnCloseRequest();
            }
            return 0;
        default:
            return 0;
    }
}

bool Window::event(QEvent* event) {
    if (event->type() == DrainEventType()) {
        queue_->Drain();
        return true;
    }
    if (event->type() == InitEventType()) {
        // Create posts this event only after root_ was built, so the sender is the root control.
        SendNotify(root_, notify::kWindowInit);
        return true;
    }
    return QWidget::event(event);
}

void Window::closeEvent(QCloseEvent* event) {
    int result = 0;
    // closing_ marks a close begun by Close; once destroyed_ is set, a repeated close goes through
    // without asking again.
    if (!closing_ && !destroyed_) {
        // A close from outside: the window decides what it means.
        outsideClose_ = true;
        outsideCloseAccepted_ = false;
        closeResult_ = 0;
        OnCloseRequest();
        outsideClose_ = false;
        // Unless OnCloseRequest called Close, the close is refused and the window stays open.
        if (!outsideCloseAccepted_) {
            event->ignore();
            return;
        }
        result = closeResult_;
    }
    event->accept();
    // OnDestroy and kWmDestroy run once, however many close events follow.
    if (!destroyed_) {
        destroyed_ = true;
        OnDestroy();
        // Sent through DispatchMessage, so a subclass sees kWmDestroy in HandleCustomMessage;
        // DefaultMessage ignores it.
        DispatchMessage(kWmDestroy, 0, 0);
    }
    // A close from outside ends the modal loop with the result OnCloseRequest gave Close; a close
    // begun by Close passes 0 here, and Close then exits the loop with its own result.
    if (modalLoop_ != nullptr)
        modalLoop_->exit(result);
}

void Window::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // width goes in wParam and height in lParam. A resize before root_ exists raises nothing.
    if (root_)
        SendNotify(root_, notify::kWindowSize, static_cast<uintptr_t>(width()), height());
}

bool Window::SetDPI(int dpi) {
    // Out-of-range values are refused and nothing changes.
    if (dpi < kMinDpi || dpi > kMaxDpi)
        return false;
    if (root_) {
        // ApplyScale always starts from the stored design values, so changes do not compound: 96,
        // then 144, then 120 ends at the 120-DPI sizes.
        ApplyScale(root_, dpi);
        for (QWidget* child : root_->findChildren<QWidget*>())
            ApplyScale(child, dpi);
    }
    dpi_ = dpi;
    // Before Create, designSize_ is invalid and the window size is left alone.
    if (designSize_.isValid())
        resize(ScaleValue(designSize_.width(), dpi), ScaleValue(designSize_.height(), dpi));
    ApplyFonts();
    return true;
}

void Window::ApplyScale(QWidget* w, int dpi) {
    // Design values are the ones at 96 DPI, kept the first time a widget is scaled.
    if (!w->property("_qx70DesignMin").isValid()) {
        w->setProperty("_qx70DesignMin", w->minimumSize());
        w->setProperty("_qx70DesignMax", w->maximumSize());
        w->setProperty("_qx70DesignGeom", w->geometry());
        if (QLayout* l = w->layout()) {
            const QMargins m = l->contentsMargins();
            // The QRect's four fields hold left, top, right and bottom, not a rectangle.
            l->setProperty("_qx70DesignMargins", QRect(m.left(), m.top(), m.right(), m.bottom()));
            l->setProperty("_qx70DesignSpacing", l->spacing());
        }
    }
    const QSize min = w->property("_qx70DesignMin").toSize();
    const QSize max = w->property("_qx70DesignMax").toSize();
    const QRect geom = w->property("_qx70DesignGeom").toRect();
    // QWIDGETSIZE_MAX means no limit and is kept as it is; scaling it would leave int's range, as
    // 16777215 × 144 does.
    auto scaleLimit = [dpi](int v) { return v >= QWIDGETSIZE_MAX ? v : ScaleValue(v, dpi); };
    w->setMinimumSize(ScaleValue(min.width(), dpi), ScaleValue(min.height(), dpi));
    w->setMaximumSize(scaleLimit(max.width()), scaleLimit(max.height()));
    // A window's own size is set from designSize_ in SetDPI; only child widgets are moved and
    // resized here.
    if (!w->isWindow())
        w->setGeometry(ScaleValue(geom.x(), dpi), ScaleValue(geom.y(), dpi),
                       ScaleValue(geom.width(), dpi), ScaleValue(geom.height(), dpi));
    if (QLayout* l = w->layout()) {
        const QRect m = l->property("_qx70DesignMargins").toRect();
        l->setContentsMargins(ScaleValue(m.x(), dpi), ScaleValue(m.y(), dpi),
                              ScaleValue(m.width(), dpi), ScaleValue(m.height(), dpi));
        const int spacing = l->property("_qx70DesignSpacing").toInt();
        // A negative spacing leaves the layout's style-given spacing untouched.
        if (spacing >= 0)
            l->setSpacing(ScaleValue(spacing, dpi));
    }
}

void Window::ApplyFonts() {
    // The window's own table wins over the shared one, both for the default font and for each id.
    std::optional<FontSpec> def = fonts_.Default();
    if (!def)
        def = FontTable::Shared().Default();
    // With no default in either table, the window keeps its current font.
    if (def)
        setFont(MakeFont(*def, dpi_));
    ApplyFontIds(root_);
}

void Window::ApplyFontIds(QWidget* root) {
    if (root == nullptr)
        return;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // The root is added so it is checked along with its descendants.
    all.prepend(root);
    for (QWidget* w : all) {
        const QVariant id = w->property("fontId");
        // Widgets without a fontId keep whatever font they inherit.
        if (!id.isValid())
            continue;
        std::optional<FontSpec> style = fonts_.Find(id.toInt());
        // An id found in neither table leaves the widget's font unchanged.
        if (!style)
            style = FontTable::Shared().Find(id.toInt());
        if (style)
            w->setFont(MakeFont(*style, dpi_));
    }
}

}  // namespace ui
