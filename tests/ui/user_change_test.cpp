// Every way a person changes a control raises its notification once, and the
// program's changes raise none, wherever the program makes them. Input goes
// through the platform's path (QTest on the window, as the windowing system
// delivers it: a key is first offered as a shortcut override), so an open
// list, which is a window of its own, is reached as a person reaches it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "ui/framework/application.h"
#include "ui/framework/control_ops.h"
#include "ui_test_support.h"

using uitest::RecordingWindow;

namespace {

const std::string kControls = R"(
<item><widget class="QComboBox" name="combo">
  <item><property name="text"><string>zero</string></property></item>
  <item><property name="text"><string>one</string></property></item>
  <item><property name="text"><string>two</string></property></item>
  <item><property name="text"><string>three</string></property></item>
</widget></item>
<item><widget class="QSlider" name="slider">
  <property name="orientation"><enum>Qt::Horizontal</enum></property>
  <property name="maximum"><number>100</number></property>
  <property name="pageStep"><number>10</number></property>
</widget></item>
<item><widget class="QSpinBox" name="spin"><property name="maximum"><number>500</number></property></widget></item>
<item><widget class="QRadioButton" name="radio_a"><property name="checked"><bool>true</bool></property></widget></item>
<item><widget class="QRadioButton" name="radio_b"/></item>
<item><widget class="QCheckBox" name="check"/></item>
<item><widget class="QLineEdit" name="edit_r"/></item>
<item><widget class="QLineEdit" name="edit_g"/></item>
)";

class UserChangeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        uitest::EnsureApplication();
        skin_ =
            std::make_unique<uitest::ScopedSkin>(std::vector<std::pair<std::string, std::string>>{
                {"input.ui", uitest::UiDocument("root", kControls)}});
        window_ = std::make_unique<RecordingWindow>(QStringLiteral("input.ui"));
        ASSERT_TRUE(uitest::ShowActive(*window_, 400, 400));
    }
    void TearDown() override {
        window_.reset();
        skin_.reset();
    }
    template <class T>
    T* Find(const char* name) {
        return qobject_cast<T*>(window_->FindControl(QString::fromLatin1(name)));
    }
    // Notifications that report a change of value (focus, hover and timers
    // are left out).
    std::vector<ui::Notification> Changes() const {
        std::vector<ui::Notification> out;
        for (const ui::Notification& n : window_->notifications)
            for (const char* type : {"click", "selectchanged", "itemselect", "valuechanged",
                                     "movevaluechanged", "textchanged", "return"})
                if (n.type == QLatin1String(type))
                    out.push_back(n);
        return out;
    }
    int ChangesOf(const char* sender) const {
        int n = 0;
        for (const ui::Notification& c : Changes())
            n += c.sender && c.sender->objectName() == QLatin1String(sender) ? 1 : 0;
        return n;
    }
    // A key as the windowing system delivers it to the active popup or window.
    static void Key(Qt::Key key, QWidget* popup = nullptr) {
        QWidget* target = popup != nullptr ? popup : QApplication::activeWindow();
        ASSERT_NE(target, nullptr);
        ASSERT_NE(target->windowHandle(), nullptr);
        QTest::keyClick(target->windowHandle(), key);
    }
    static void ClickAt(QWidget* w, QPoint p) {
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, p));
    }
    // Opens the combo's list with a click; the list is its own window.
    QWidget* OpenList(QComboBox* combo) {
        ClickAt(combo, combo->rect().center());
        QWidget* popup = combo->view()->window();
        EXPECT_TRUE(uitest::ProcessUntil([&] { return popup->isVisible(); }));
        EXPECT_NE(popup, window_.get());
        // A release too soon after the opening click is taken as part of it.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        return popup;
    }
    void FocusOn(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(uitest::ProcessUntil([&] { return w->hasFocus(); }));
        window_->notifications.clear();
    }

    std::unique_ptr<uitest::ScopedSkin> skin_;
    std::unique_ptr<RecordingWindow> window_;
};

TEST_F(UserChangeTest, ComboChoiceFromTheOpenListByKeyboardOrMouse) {
    auto* combo = Find<QComboBox>("combo");
    ASSERT_NE(combo, nullptr);

    // Down and Return in the open list: Return arrives as a shortcut
    // override first, and the list takes it there.
    QWidget* popup = OpenList(combo);
    Key(Qt::Key_Down, popup);
    EXPECT_TRUE(Changes().empty());  // moving in the list chooses nothing yet
    Key(Qt::Key_Return, popup);
    ASSERT_TRUE(uitest::ProcessUntil([&] { return !popup->isVisible(); }));
    ASSERT_EQ(combo->currentIndex(), 1);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].type, QStringLiteral("itemselect"));
    EXPECT_EQ(Changes()[0].wParam, 1u);
    EXPECT_EQ(Changes()[0].lParam, 0);

    // A click on an item of the open list.
    window_->notifications.clear();
    popup = OpenList(combo);
    auto* view = combo->view();
    const QRect three = view->visualRect(view->model()->index(3, 0));
    ClickAt(view->viewport(), three.center());
    ASSERT_TRUE(uitest::ProcessUntil([&] { return !popup->isVisible(); }));
    ASSERT_EQ(combo->currentIndex(), 3);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].wParam, 3u);
    EXPECT_EQ(Changes()[0].lParam, 1);

    // Escape leaves the choice as it was.
    window_->notifications.clear();
    popup = OpenList(combo);
    Key(Qt::Key_Up, popup);
    Key(Qt::Key_Escape, popup);
    ASSERT_TRUE(uitest::ProcessUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(combo->currentIndex(), 3);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(UserChangeTest, ClosedComboArrowsAndWheel) {
    auto* combo = Find<QComboBox>("combo");
    FocusOn(combo);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Up);
    ASSERT_EQ(ChangesOf("combo"), 3);
    EXPECT_EQ(Changes().back().wParam, 1u);
    EXPECT_EQ(Changes().back().lParam, 2);

    window_->notifications.clear();
    const QPointF at = combo->rect().center();
    QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
    ASSERT_EQ(ChangesOf("combo"), 1);
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(Changes()[0].wParam, 2u);
}

TEST_F(UserChangeTest, SliderAndSpinBoxFromTheKeyboard) {
    auto* slider = Find<QSlider>("slider");
    FocusOn(slider);
    Key(Qt::Key_Right);
    Key(Qt::Key_PageUp);
    Key(Qt::Key_End);
    ASSERT_EQ(ChangesOf("slider"), 3);
    for (const ui::Notification& n : Changes())
        EXPECT_EQ(n.type, QStringLiteral("valuechanged"));
    EXPECT_EQ(Changes()[0].wParam, 1u);
    EXPECT_EQ(Changes()[1].wParam, 11u);
    EXPECT_EQ(Changes()[2].wParam, 100u);

    auto* spin = Find<QSpinBox>("spin");
    FocusOn(spin);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Down);
    ASSERT_EQ(ChangesOf("spin"), 3);
    EXPECT_EQ(Changes().back().wParam, 1u);
    // Typed digits: each is a change as the box shows it.
    window_->notifications.clear();
    Key(Qt::Key_End);
    Key(Qt::Key_2);
    ASSERT_EQ(ChangesOf("spin"), 1);
    EXPECT_EQ(Changes().back().wParam, 12u);
}

TEST_F(UserChangeTest, OptionGroupAndCheckFromTheKeyboardAsFromTheMouse) {
    auto* a = Find<QRadioButton>("radio_a");
    auto* b = Find<QRadioButton>("radio_b");
    FocusOn(a);
    Key(Qt::Key_Down);  // the next option of the group is selected
    ASSERT_TRUE(b->isChecked());
    EXPECT_EQ(window_->Count(QStringLiteral("selectchanged"), QStringLiteral("radio_b")), 1);
    EXPECT_EQ(window_->Count(QStringLiteral("selectchanged"), QStringLiteral("radio_a")), 1);
    EXPECT_EQ(window_->Count(QStringLiteral("click"), QStringLiteral("radio_b")), 1);
    EXPECT_EQ(Changes().size(), 3u);

    // The mouse gives the same three.
    window_->notifications.clear();
    ClickAt(a, QPoint(6, a->height() / 2));
    ASSERT_TRUE(a->isChecked());
    EXPECT_EQ(window_->Count(QStringLiteral("selectchanged"), QStringLiteral("radio_a")), 1);
    EXPECT_EQ(window_->Count(QStringLiteral("selectchanged"), QStringLiteral("radio_b")), 1);
    EXPECT_EQ(window_->Count(QStringLiteral("click"), QStringLiteral("radio_a")), 1);
    EXPECT_EQ(Changes().size(), 3u);

    auto* check = Find<QCheckBox>("check");
    FocusOn(check);
    Key(Qt::Key_Space);
    ASSERT_TRUE(check->isChecked());
    EXPECT_EQ(window_->Count(QStringLiteral("selectchanged"), QStringLiteral("check")), 1);
    EXPECT_EQ(window_->Count(QStringLiteral("click"), QStringLiteral("check")), 1);
    EXPECT_EQ(Changes().size(), 2u);
}

TEST_F(UserChangeTest, EditCompletedWithTabReportsItsTextAndOneFocusLoss) {
    auto* r = Find<QLineEdit>("edit_r");
    auto* g = Find<QLineEdit>("edit_g");
    FocusOn(r);
    Key(Qt::Key_1);
    Key(Qt::Key_2);
    Key(Qt::Key_Tab);
    ASSERT_TRUE(uitest::ProcessUntil([&] { return g->hasFocus(); }));
    EXPECT_EQ(r->text(), QStringLiteral("12"));
    EXPECT_EQ(window_->Count(QStringLiteral("textchanged"), QStringLiteral("edit_r")), 2);
    EXPECT_EQ(window_->Count(QStringLiteral("killfocus"), QStringLiteral("edit_r")), 1);
    EXPECT_EQ(window_->Count(QStringLiteral("setfocus"), QStringLiteral("edit_g")), 1);
    // Tab through without typing: focus moves, nothing changed.
    window_->notifications.clear();
    Key(Qt::Key_Tab);
    EXPECT_EQ(window_->Count(QStringLiteral("killfocus"), QStringLiteral("edit_g")), 1);
    EXPECT_TRUE(Changes().empty());
}

// The program's changes, wherever they are made: its setters inside a
// person's key press, a window message, a call queued to the UI thread, a
// notification handler, and code run outside the event loop.
TEST_F(UserChangeTest, ProgramChangesRaiseNothingWhereverTheyAreMade) {
    auto* combo = Find<QComboBox>("combo");
    auto* slider = Find<QSlider>("slider");
    auto* spin = Find<QSpinBox>("spin");
    auto* b = Find<QRadioButton>("radio_b");
    auto* check = Find<QCheckBox>("check");
    auto* r = Find<QLineEdit>("edit_r");
    int step = 0;
    const auto changeAll = [&] {
        ++step;
        ui::SetControlCurrentIndex(combo, step % 4);
        ui::SetControlValue(slider, step * 3);
        ui::SetControlValue(spin, step * 5);
        ui::SetControlChecked(b, step % 2 == 1);
        ui::SetControlChecked(check, step % 2 == 1);
        ui::SetControlText(r, QString::number(step));
    };

    // Inside a person's key press, before the control sees the key.
    struct Filter : QObject {
        std::function<void()> onKey;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress)
                onKey();
            return false;
        }
    } filter;
    filter.onKey = changeAll;
    auto* edit = Find<QLineEdit>("edit_g");
    FocusOn(edit);
    edit->installEventFilter(&filter);
    Key(Qt::Key_5);
    edit->removeEventFilter(&filter);
    EXPECT_EQ(ChangesOf("edit_g"), 1);  // the person's typing itself
    window_->notifications.clear();

    // A window message (posted from any thread), with Qt's own setters.
    window_->onMessage = [&](uint32_t, uintptr_t, intptr_t) {
        combo->setCurrentIndex(2);
        slider->setValue(77);
        spin->setValue(33);
        check->setChecked(!check->isChecked());
        return intptr_t{0};
    };
    ASSERT_TRUE(window_->Post(0x0500, 0, 0));
    ASSERT_TRUE(uitest::ProcessUntil([&] { return !window_->messages.empty(); }));

    // A call queued to the UI thread.
    bool ran = false;
    QMetaObject::invokeMethod(
        window_.get(),
        [&] {
            combo->setCurrentIndex(1);
            slider->setValue(12);
            spin->setValue(44);
            ran = true;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(uitest::ProcessUntil([&] { return ran; }));

    // Code run outside the event loop.
    changeAll();
    combo->setCurrentIndex(0);
    uitest::ProcessPending();
    EXPECT_TRUE(Changes().empty());

    // A handler's changes, in reply to the person's own change.
    window_->onNotify = [&](const ui::Notification& n) {
        if (n.type == QLatin1String("itemselect"))
            changeAll();
    };
    FocusOn(combo);
    Key(Qt::Key_Down);
    ASSERT_EQ(Changes().size(), 1u);
    EXPECT_EQ(Changes()[0].type, QStringLiteral("itemselect"));
}

}  // namespace
