// The skin-change broadcaster and the record of a background choice.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/skin_observer.h"
#include "support/temp_dir.h"

namespace {

using pages::SkinChangedParam;

// Logs name:image for each broadcast it receives and can run onReceive in the middle of the call,
// which lets a test destroy another receiver during a broadcast.
class Recorder : public pages::SkinReceiver {
  public:
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    int Receive(const SkinChangedParam& p) override {
        log_.push_back(name_ + ":" + p.bkImage);
        if (onReceive)
            onReceive();
        return 1;
    }
    std::function<void()> onReceive;

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(SkinObserver, CallsReceiversInTheOrderAdded) {
    std::vector<std::string> log;
    pages::SkinObserver observer;
    Recorder a(log, "a"), b(log, "b"), c(log, "c");
    observer.AddReceiver(&b);
    observer.AddReceiver(nullptr);  // ignored
    observer.AddReceiver(&a);
    observer.AddReceiver(&c);
    // The null receiver is not counted.
    EXPECT_EQ(observer.ReceiverCount(), 3u);
    EXPECT_EQ(observer.Broadcast({false, 0, "x.png"}), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"b:x.png", "a:x.png", "c:x.png"}));
}

// A receiver that leaves scope is taken off the observer, so only one stays and only keep is
// logged.
TEST(SkinObserver, DestroyedReceiverIsNeverCalled) {
    std::vector<std::string> log;
    pages::SkinObserver observer;
    Recorder keep(log, "keep");
    {
        Recorder gone(log, "gone");
        observer.AddReceiver(&gone);
        observer.AddReceiver(&keep);
    }
    EXPECT_EQ(observer.ReceiverCount(), 1u);
    observer.Broadcast({true, 0xFF112233, ""});
    EXPECT_EQ(log, (std::vector<std::string>{"keep:"}));
}

TEST(SkinObserver, ReceiverDestroyedDuringBroadcastIsSkipped) {
    std::vector<std::string> log;
    pages::SkinObserver observer;
    Recorder first(log, "first");
    auto second = std::make_unique<Recorder>(log, "second");
    observer.AddReceiver(&first);
    observer.AddReceiver(second.get());
    // first's callback destroys second in the middle of the broadcast, and second is then skipped
    // rather than called.
    first.onReceive = [&second] { second.reset(); };
    observer.Broadcast({false, 0, "y"});
    EXPECT_EQ(log, (std::vector<std::string>{"first:y"}));
}

// Destroying the observer detaches r, so r can join next; RemoveObserver then takes r off next
// only, leaving a count of 0 and nothing logged for "gone".
TEST(SkinObserver, ObserverGoingFirstIsForgotten) {
    std::vector<std::string> log;
    Recorder r(log, "r");
    {
        pages::SkinObserver observer;
        observer.AddReceiver(&r);
    }
    // The receiver still works with an observer that came later, and leaving
    // it touches only that one.
    pages::SkinObserver next;
    next.AddReceiver(&r);
    next.Broadcast({false, 0, "z"});
    r.RemoveObserver();
    EXPECT_EQ(next.ReceiverCount(), 0u);
    next.Broadcast({false, 0, "gone"});
    EXPECT_EQ(log, (std::vector<std::string>{"r:z"}));
}

TEST(SkinObserver, OneProcessWideObserver) {
    // Each call returns the same object.
    EXPECT_EQ(&pages::SkinChangeObserver(), &pages::SkinChangeObserver());
}

// Only FLAGS and IMAGE under SKINIMAGE change: false is written as FLAGS=0, the reset image as
// common/background.png, and the comment, the other section and the other key stay.
TEST(SkinChoice, WritesFlagsAndImageAndKeepsTheRest) {
    testing_support::TempDir dir;
    const std::string ini = dir.File("main.ini");
    testing_support::WriteAll(ini,
                              "; own note\r\n[OTHER]\r\nA=1\r\n[SKINIMAGE]\r\nKEEP=yes\r\n"
                              "FLAGS=1\r\n");
    ASSERT_TRUE(pages::WriteSkinChoice(ini, false, pages::kSkinResetImage));
    const std::string text = testing_support::ReadAll(ini);
    EXPECT_NE(text.find("; own note"), std::string::npos);
    EXPECT_NE(text.find("A=1"), std::string::npos);
    EXPECT_NE(text.find("KEEP=yes"), std::string::npos);
    EXPECT_NE(text.find("FLAGS=0"), std::string::npos);
    EXPECT_EQ(text.find("FLAGS=1"), std::string::npos);
    EXPECT_NE(text.find("IMAGE=common/background.png"), std::string::npos);
}

// An image value with line breaks that would start a new section is refused and never written; an
// empty path also fails.
TEST(SkinChoice, ImageThatWouldBreakTheFileIsRefused) {
    testing_support::TempDir dir;
    const std::string ini = dir.File("main.ini");
    EXPECT_FALSE(pages::WriteSkinChoice(ini, true, "a.png\r\n[EVIL]\r\nX=1"));
    EXPECT_EQ(testing_support::ReadAll(ini).find("EVIL"), std::string::npos);
    EXPECT_FALSE(pages::WriteSkinChoice("", true, "a.png"));
}

}  // namespace
