// The program's QApplication, and how the framework tells a change the user
// made from one the program made: the program's changes are marked (only
// the user's raise a notification).
#pragma once

#include <QApplication>

namespace ui {

class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // True while the UI thread delivers an event: a person's action reaches
    // a control only that way, so code run before the loop starts (or by a
    // test driving a page directly) is the program's.
    static bool Delivering();
};

// A change the program makes to controls. The framework's own setters, the
// window's build, message and timer paths, and calls queued to the UI
// thread open one; code that changes a wired control some other way (a Qt
// setter from its own Qt timer) opens its own. Every other change seen
// while an event is delivered is the user's, however it reached the control:
// its own input, its open list, a key repeat, an input method, a drop.
class ProgramChange {
  public:
    ProgramChange();
    ~ProgramChange();
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;
    static bool Active();
};

// Nesting depth of notification handlers on the UI thread: changes a handler
// makes are the program's, not the user's.
class NotifyScope {
  public:
    NotifyScope();
    ~NotifyScope();
    NotifyScope(const NotifyScope&) = delete;
    NotifyScope& operator=(const NotifyScope&) = delete;
    static bool Active();
};

// A nested event loop (a modal window) opened from a handler or from the
// program's code starts afresh: the user's input inside it is the user's,
// and the program's changes there are marked there.
class NestedLoopScope {
  public:
    NestedLoopScope();
    ~NestedLoopScope();
    NestedLoopScope(const NestedLoopScope&) = delete;
    NestedLoopScope& operator=(const NestedLoopScope&) = delete;

  private:
    int savedProgram_;
    int savedNotify_;
};

// A change seen now comes from the user: an event is being delivered, and
// neither a marked program change nor a notification handler is running.
inline bool IsUserChange() {
    return Application::Delivering() && !ProgramChange::Active() && !NotifyScope::Active();
}

}  // namespace ui
