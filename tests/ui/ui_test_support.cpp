/*
 * Helpers shared by the UI tests: a single offscreen application, an event pump with a deadline, a
 * temporary skin folder swapped into the skin singleton, and a builder for Designer UI documents.
 * There is also a window that records notifications, custom messages and control requests, and
 * synthetic mouse and key input sent straight to a widget. ShowActive ties several of these
 * together: it creates and shows a recording window, pumps until the window is initialised and
 * active, then clears what was recorded.
 */
#include "ui_test_support.h"

#include <sys/stat.h>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QThread>

#include <cstdlib>

#include "support/temp_dir.h"
#include "ui/framework/application.h"
#include "ui/framework/skin.h"

namespace uitest {

void EnsureApplication() {
    // The lambda runs once, on the first call; later calls reuse the same application, which is
    // never deleted.
    static ui::Application* app = [] {
        // The last argument 0 keeps any QT_QPA_PLATFORM already set in the environment.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // argc and argv are static because QApplication keeps references to them for its lifetime.
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        auto* a = new ui::Application(argc, argv);
        // Closing a test's last window must not quit the shared application.
        a->setQuitOnLastWindowClosed(false);
        return a;
    }();
    (void)app;
}

bool ProcessUntil(const std::function<bool()>& done, int maxMs) {
    // Every caller waits for something that must happen; the bound only
    // decides when to give up. A sanitizer build on a busy machine (CI
    // beside other work) takes several times the quiet figure, so the bound
    // is stretched: a passing wait still returns as soon as it is done.
    constexpr int kSlack = 4;
    QElapsedTimer timer;
    timer.start();
    // For example, maxMs 3000 gives up after 12000 ms. Each pass handles events for up to 10 ms
    // and then sleeps 1 ms, and done is checked before the first pass, so a condition that is
    // already true returns at once.
    while (!done()) {
        if (timer.elapsed() > static_cast<qint64>(maxMs) * kSlack)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Handles the events already queued, in one pass, without waiting for more.
void ProcessPending() {
    QCoreApplication::processEvents();
}

ScopedSkin::ScopedSkin(const std::vector<std::pair<std::string, std::string>>& files) {
    // Each file is written below the temporary folder, and its parent folders are made one level
    // at a time: "XML/a/b.xml" makes XML and then XML/a. mkdir's failure on a folder that already
    // exists is ignored.
    for (const auto& [name, content] : files) {
        const std::string path = dir_.File(name);
        const size_t slash = path.rfind('/');
        std::string folder = path.substr(0, slash);
        // Nested folders of the skin (XML/...).
        for (size_t pos = dir_.Path().size(); pos < folder.size();) {
            size_t next = folder.find('/', pos + 1);
            if (next == std::string::npos)
                next = folder.size();
            mkdir(folder.substr(0, next).c_str(), 0700);
            pos = next;
        }
        testing_support::WriteAll(path, content);
    }
    // The skin's old path is kept for the destructor, and Release is called before the path is
    // changed in both directions.
    oldPath_ = ui::Skin::Instance().ResourcePath();
    ui::Skin::Instance().Release();
    ui::Skin::Instance().SetResourcePath(QString::fromStdString(dir_.Path()));
}

ScopedSkin::~ScopedSkin() {
    ui::Skin::Instance().Release();
    ui::Skin::Instance().SetResourcePath(oldPath_);
}

// For rootName "Page" this gives a QWidget named Page holding a QVBoxLayout named Page_layout,
// with body placed inside the layout, so body must be made of layout items.
std::string UiDocument(const std::string& rootName, const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n<class>" + rootName +
           "</class>\n<widget class=\"QWidget\" name=\"" + rootName +
           "\">\n<layout class=\"QVBoxLayout\" name=\"" + rootName + "_layout\">\n" + body +
           "</layout>\n</widget>\n</ui>\n";
}

// An empty sender counts every notification of the type. Otherwise, notifications whose sender is
// null or has a different object name are skipped.
int RecordingWindow::Count(const QString& type, const QString& sender) const {
    int n = 0;
    for (const auto& note : notifications) {
        if (note.type != type)
            continue;
        if (!sender.isEmpty() && (!note.sender || note.sender->objectName() != sender))
            continue;
        ++n;
    }
    return n;
}

std::vector<QString> RecordingWindow::Types() const {
    std::vector<QString> types;
    for (const auto& note : notifications)
        types.push_back(note.type);
    return types;
}

void RecordingWindow::InitWindow() {
    initRan = true;
    rootExistedAtInit = Root() != nullptr;
}

void RecordingWindow::Notify(const ui::Notification& n) {
    notifications.push_back(n);
    if (onNotify)
        onNotify(n);
}

intptr_t RecordingWindow::HandleCustomMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                              bool& handled) {
    // Messages from 0x0400 up are recorded and marked handled; the return value is onMessage's
    // result when that hook is set, else 0.
    if (message < 0x0400)
        return 0;  // leave the framework's own messages alone
    messages.push_back(Received{message, wParam, lParam});
    handled = true;
    return onMessage ? onMessage(message, wParam, lParam) : 0;
}

QWidget* RecordingWindow::CreateControl(const QString& className, QWidget* parent) {
    createRequests.push_back(className);
    // Only the class name "MyTag", in any letter case, yields a control: a QLabel tagged with the
    // madeByCallback property. Any other name returns null.
    if (className.compare(QLatin1String("MyTag"), Qt::CaseInsensitive) == 0) {
        auto* label = new QLabel(parent);
        label->setProperty("madeByCallback", true);
        return label;
    }
    return nullptr;
}

// A negative x stands for the widget's centre; any other position is used as given.
static QPoint Centre(QWidget* w, QPoint pos) {
    return pos.x() < 0 ? w->rect().center() : pos;
}

void Click(QWidget* w, QPoint pos) {
    const QPoint p = Centre(w, pos);
    const QPoint g = w->mapToGlobal(p);
    // The press reports the left button held, and the release reports no button held, as a real
    // release does.
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

void DoubleClick(QWidget* w, QPoint pos) {
    const QPoint p = Centre(w, pos);
    const QPoint g = w->mapToGlobal(p);
    // Click sends a whole press and release first, then the double-click event and a second
    // release follow, the order in which a real double click arrives.
    Click(w, pos);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, g, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

void Press(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &release);
}

bool ShowActive(RecordingWindow& window, int width, int height) {
    if (!window.Create(nullptr, QStringLiteral("test"), width, height))
        return false;
    window.show();
    window.activateWindow();
    // Waits for a "windowinit" notification and for the window to become the application's active
    // window. The notifications are cleared even if the wait gave up, and the wait's result is
    // returned.
    const bool started = ProcessUntil([&] {
        return window.Count(QStringLiteral("windowinit")) > 0 &&
               QApplication::activeWindow() == &window;
    });
    window.notifications.clear();
    return started;
}

}  // namespace uitest
