/*
 * Keeps three per-thread depth counters that together decide whether a control change came from a
 * person. The application's notify counts event deliveries, ProgramChange and NotifyScope count
 * marked program changes and running handlers, and NestedLoopScope zeroes the last two for a
 * nested loop and restores them afterwards. Only the RAII guards change the counters, so the
 * counts stay balanced on every return path.
 */
#include "ui/framework/application.h"

namespace ui {
namespace {

// Per thread: a guard opened on a worker thread never marks a change seen on the UI thread.
thread_local int g_deliveryDepth = 0;
thread_local int g_programDepth = 0;
thread_local int g_notifyDepth = 0;

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    // The destructor undoes the count on every return path, and a nested sendEvent raises the
    // depth above one.
    struct Delivery {
        Delivery() { ++g_deliveryDepth; }
        ~Delivery() { --g_deliveryDepth; }
    } const delivery;
    if (event->type() == QEvent::MetaCall) {
        // Queued calls and D-Bus calls run the program's code; Qt's controls
        // take a person's input from input events, never from these.
        const ProgramChange program;
        return QApplication::notify(receiver, event);
    }
    return QApplication::notify(receiver, event);
}

bool Application::Delivering() {
    return g_deliveryDepth > 0;
}

ProgramChange::ProgramChange() {
    ++g_programDepth;
}
ProgramChange::~ProgramChange() {
    --g_programDepth;
}
bool ProgramChange::Active() {
    return g_programDepth > 0;
}

NotifyScope::NotifyScope() {
    ++g_notifyDepth;
}
NotifyScope::~NotifyScope() {
    --g_notifyDepth;
}
bool NotifyScope::Active() {
    return g_notifyDepth > 0;
}

// The outer counts are saved and restored, not merely zeroed, so the caller's marks return once
// the nested loop ends.
NestedLoopScope::NestedLoopScope() : savedProgram_(g_programDepth), savedNotify_(g_notifyDepth) {
    g_programDepth = 0;
    g_notifyDepth = 0;
}
NestedLoopScope::~NestedLoopScope() {
    g_programDepth = savedProgram_;
    g_notifyDepth = savedNotify_;
}

}  // namespace ui
