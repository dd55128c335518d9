/*
 * Builds and runs the modal message box from the "XML_MSG" layout. ShowMessage creates a CMsgWnd,
 * lays it out, then fills title, text, scale and buttons in that order. It either hands the window
 * to a process-wide answerer or centres it and runs it modally. A guarded pointer lets it delete
 * the window afterwards, even if the window is already gone. Button clicks and the Return, Enter
 * and Escape keys each end the loop through Close with 1 or 0.
 */
#include "ui/dialogs/msg_wnd.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>

#include "platform/debug_output.h"
#include "ui/framework/control_ops.h"
#include "ui/framework/text_manager.h"

namespace ui {
namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 180;

// A single function shared by every ShowMessage call in the process; it stays set until
// SetMessageAnswerer replaces it.
MessageAnswerer& Answerer() {
    static MessageAnswerer answerer;
    return answerer;
}

// Accepts 48 to 192 in steps of 24, which gives seven values. For example, 120 passes, while 100
// fails the % 24 test and 200 is out of range.
bool IsWindowScale(int dpi) {
    return dpi >= 48 && dpi <= 192 && dpi % 24 == 0;
}

// With a visible owner, the window's centre goes on the owner's frame centre. For example, an
// owner centre of (500,400) and a 360x180 window give a top-left of (320,310). Without a visible
// owner, Window centres it on its own.
void CenterOver(Window* window, QWidget* owner) {
    if (owner == nullptr || !owner->isVisible()) {
        window->CenterWindow();
        return;
    }
    const QRect o = owner->frameGeometry();
    window->move(o.center() - QPoint(window->width() / 2, window->height() / 2));
}

// Plain text for a label, dropping any text id it had from the layout.
void SetPlainText(QWidget* control, const QString& text) {
    if (control == nullptr)
        return;
    // Clearing the text id keeps the text manager from replacing this text on a language change.
    control->setProperty("textId", QVariant());
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setTextFormat(Qt::PlainText);
    SetControlText(control, text);
}

}  // namespace

CMsgWnd::CMsgWnd() {
    setObjectName(QStringLiteral("MsgWnd"));
    // The title people see, in the current language.
    setProperty("textId", QStringLiteral("msg_window_title"));
    // A frameless tool popup over its owner, kept out of the task bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void CMsgWnd::SetTitle(const QString& title) {
    if (!title.isEmpty())
        SetPlainText(FindControl(QStringLiteral("MessageTitle")), title);
}

void CMsgWnd::SetText(const QString& text, bool isId) {
    if (text.isEmpty())
        return;
    QWidget* label = FindControl(QStringLiteral("MessageText"));
    if (isId)
        SetTextId(label, text);
    else
        SetPlainText(label, text);
}

void CMsgWnd::SetDpi(int dpi) {
    // Compared before validation, so a repeated valid value returns at once. dpi_ starts at 96, so
    // SetDpi(96) on a new window never reaches SetDPI.
    if (dpi == dpi_)
        return;
    if (!IsWindowScale(dpi)) {
        platform::DebugOutput("MSG_WND DPI SET ERROR");
        dpi = 96;
    }
    dpi_ = dpi;
    SetDPI(dpi);
}

void CMsgWnd::SetButtons(int mode) {
    QWidget* confirm = FindControl(QStringLiteral("confirm_btn"));
    QWidget* cancel = FindControl(QStringLiteral("cancel_btn"));
    // Any other mode leaves both buttons as the layout made them.
    if (mode == kMessageInfo) {
        SetControlVisible(cancel, false);
        SetControlVisible(confirm, true);
    } else if (mode == kMessageQuestion) {
        SetControlVisible(cancel, true);
        SetControlVisible(confirm, true);
    }
}

void CMsgWnd::Notify(const Notification& n) {
    if (n.type != QLatin1String(notify::kClick) || !n.sender)
        return;
    // Lower-cased, so the button names match whatever case the layout uses.
    const QString name = n.sender->objectName().toLower();
    if (name == QLatin1String("confirm_btn"))
        Close(1);
    else if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn"))
        Close(0);
}

void CMsgWnd::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Close(1);
            return;
        case Qt::Key_Escape:
            Close(0);
            return;
        default:
            // Other keys keep the base window's handling.
            Window::keyPressEvent(event);
    }
}

int ShowMessage(QWidget* parent, const QString& title, const QString& text, int dpi, bool textIsId,
                int buttons) {
    QPointer<CMsgWnd> window = new CMsgWnd();
    // On a failed layout, the window is deleted at once and the call answers 0, the same as
    // cancel.
    if (!window->Create(parent, QStringLiteral("msgwnd"), kWidth, kHeight)) {
        platform::DebugOutput("message window layout missing");
        delete window.data();
        return 0;
    }
    window->SetTitle(title);
    window->SetText(text, textIsId);
    window->SetDpi(dpi);
    window->SetButtons(buttons);
    int result = 0;
    // With an answerer set, the window is never centred or shown; the answerer's return value is
    // the result.
    if (Answerer()) {
        result = Answerer()(*window);
    } else {
        CenterOver(window, parent);
        result = window->ShowModal();
    }
    // The owner may have gone (and taken the window with it) meanwhile.
    delete window.data();
    return result;
}

void SetMessageAnswerer(MessageAnswerer answerer) {
    Answerer() = std::move(answerer);
}

}  // namespace ui
