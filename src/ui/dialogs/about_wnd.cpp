/*
 * Builds the about dialog: the constructor makes it a frameless dialog with a translated title,
 * and InitWindow hooks up the title bar and hides its menu and home-page buttons. ShowVersion
 * writes the translated prefix and the version into the label and stores the version on it.
 * HandleCustomMessage reads that stored version back on a language change to rebuild the text.
 * Title-bar clicks and Escape close, minimise, maximise or restore the window, and each
 * window-state change refreshes the title bar.
 */
#include "ui/dialogs/about_wnd.h"

#include <QEvent>
#include <QKeyEvent>

#include "ui/framework/control_ops.h"
#include "ui/framework/text_manager.h"
#include "ui/framework/window_messages.h"

namespace ui {
namespace {

// Language changed (the main window's message 3089).
constexpr uint32_t kMsgLanguageChanged = 3089;
// A timer with this id is stopped on its first tick; nothing else here reacts to it.
constexpr unsigned kAboutTimer = 1;

}  // namespace

QString SoftwareDisplayVersion() {
    // QStringLiteral needs a literal, so the build's version macro must expand to a string
    // literal; for "1.2.3" this yields "V1.2.3".
    return QStringLiteral("V") + QStringLiteral(QX70_VERSION);
}

CAboutWnd::CAboutWnd() {
    setObjectName(QStringLiteral("AboutWnd"));
    // The title people see, in the current language.
    setProperty("textId", QStringLiteral("menu_about"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

void CAboutWnd::InitWindow() {
    titleBar_ = FindTitleBar();
    ShowMaximisedState(titleBar_);
    // There is no menu behind "menubtn" and the build names no home page.
    SetControlVisible(titleBar_.menu, false);
    SetControlVisible(FindControl(QStringLiteral("homepage_btn")), false);
}

void CAboutWnd::ShowVersion(const QString& version) {
    // The hidden label resolves the id in the current language.
    QWidget* probe = FindControl(QStringLiteral("text_test"));
    SetTextId(probe, QStringLiteral("software_rev_text"));
    // The probe label's text is used because SetTextId has just resolved the id in the current
    // language; without the probe, the text manager is asked directly.
    const QString prefix = probe != nullptr
                               ? ControlText(probe)
                               : TextManager::Instance().Text(QStringLiteral("software_rev_text"));
    QWidget* label = FindControl(QStringLiteral("software_ver_label"));
    if (label == nullptr)
        return;
    // Keeps the version through later language changes.
    label->setProperty("textId", QVariant());
    // HandleCustomMessage reads this property back on a language change; if it is valid,
    // ShowVersion has filled the label before.
    label->setProperty("_qx70Version", version);
    SetControlText(label, prefix + version);
}

void CAboutWnd::Notify(const Notification& n) {
    // Only clicks with a sender act; the name is lowercased, so "CloseBtn" and "closebtn" both
    // match.
    if (n.type != QLatin1String(notify::kClick) || !n.sender)
        return;
    const QString name = n.sender->objectName().toLower();
    if (name == QLatin1String("closebtn"))
        Close(0);
    else if (name == QLatin1String("minbtn"))
        Send(kWmSysCommand, kScMinimize, 0);
    else if (name == QLatin1String("maxbtn"))
        Send(kWmSysCommand, kScMaximize, 0);
    else if (name == QLatin1String("restorebtn"))
        Send(kWmSysCommand, kScRestore, 0);
}

void CAboutWnd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        Close(0);
        return;
    }
    Window::keyPressEvent(event);
}

intptr_t CAboutWnd::HandleCustomMessage(uint32_t message, uintptr_t wParam, intptr_t,
                                        bool& handled) {
    // handled is left false on every path, including the timer and language messages it reacts to.
    handled = false;
    if (message == kWmTimer && wParam == kAboutTimer) {
        KillWindowTimer(kAboutTimer);
    } else if (message == kMsgLanguageChanged) {
        QWidget* label = FindControl(QStringLiteral("software_ver_label"));
        // A label that ShowVersion never filled has no stored version and is left as it is.
        if (label != nullptr && label->property("_qx70Version").isValid())
            ShowVersion(label->property("_qx70Version").toString());
        update();
    }
    return 0;
}

void CAboutWnd::changeEvent(QEvent* event) {
    Window::changeEvent(event);
    // The base class runs first; then the title bar's maximise and restore buttons follow the new
    // state.
    if (event->type() == QEvent::WindowStateChange)
        ShowMaximisedState(titleBar_);
}

}  // namespace ui
