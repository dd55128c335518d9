#include "pages/macro_delete_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pages {
namespace {

const MacroDeleteTarget kSecond{"/data/keyboard/", 1, "b2"};

// The keys of the device's current profile: which macros they call, and
// who was asked.
struct Keys {
    std::vector<int> calls;
    std::vector<int> asked;
    std::function<bool(int)> Query() {
        return [this](int index) {
            asked.push_back(index);
            return std::find(calls.begin(), calls.end(), index) != calls.end();
        };
    }
};

TEST(MacroDeleteFlow, AsksOnceOrTwiceAndStopsAtTheFirstNo) {
    MacroDeleteFlow flow;
    EXPECT_EQ(DeleteStep::Stop, flow.Start({}));
    EXPECT_EQ(DeleteStep::Stop, flow.Start({"/data/keyboard/", -1, ""})) << "no selection";
    EXPECT_FALSE(flow.Active());

    Keys keys;
    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    EXPECT_STREQ("message_text_4", QuestionOf(DeleteStep::AskDelete));
    EXPECT_EQ(DeleteStep::Stop, flow.Answer(false, kSecond, keys.Query()));
    EXPECT_TRUE(keys.asked.empty()) << "a declined delete asks the device nothing";
    EXPECT_FALSE(flow.Active());

    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    EXPECT_EQ(DeleteStep::Delete, flow.Answer(true, kSecond, keys.Query()));
    EXPECT_EQ(std::vector<int>{1}, keys.asked);

    keys.calls = {1};
    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    ASSERT_EQ(DeleteStep::AskKeysUseIt, flow.Answer(true, kSecond, keys.Query()));
    EXPECT_STREQ("message_text_2", QuestionOf(DeleteStep::AskKeysUseIt));
    EXPECT_TRUE(flow.Active());
    EXPECT_EQ(DeleteStep::Stop, flow.Answer(false, kSecond, keys.Query()));

    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    ASSERT_EQ(DeleteStep::AskKeysUseIt, flow.Answer(true, kSecond, keys.Query()));
    EXPECT_EQ(DeleteStep::Delete, flow.Answer(true, kSecond, keys.Query()));
    EXPECT_FALSE(flow.Active());
    // Without a way to ask (a mouse page), the macro counts as unused.
    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    EXPECT_EQ(DeleteStep::Delete, flow.Answer(true, kSecond, nullptr));
}

TEST(MacroDeleteFlow, DeviceLostWhileAQuestionIsOpenAbandonsWithoutAskingIt) {
    Keys keys;
    keys.calls = {1};
    for (const bool atSecond : {false, true}) {
        MacroDeleteFlow flow;
        keys.asked.clear();
        ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
        if (atSecond) {
            ASSERT_EQ(DeleteStep::AskKeysUseIt, flow.Answer(true, kSecond, keys.Query()));
        }
        flow.DeviceLost();
        EXPECT_EQ(DeleteStep::Abandon, flow.Answer(true, kSecond, keys.Query())) << atSecond;
        // The lost device is not asked whether its keys use the macro.
        EXPECT_EQ(atSecond ? 1u : 0u, keys.asked.size());
        EXPECT_FALSE(flow.Active());
        // Ended: a late answer does nothing, the next deletion starts afresh.
        EXPECT_EQ(DeleteStep::Stop, flow.Answer(true, kSecond, keys.Query()));
        ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
        EXPECT_EQ(DeleteStep::AskKeysUseIt, flow.Answer(true, kSecond, keys.Query()));
    }
    // Declined anyway: nothing was going to change, nothing to tell.
    MacroDeleteFlow flow;
    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    flow.DeviceLost();
    EXPECT_EQ(DeleteStep::Stop, flow.Answer(false, kSecond, keys.Query()));
    // A loss between deletions is not held against the next one.
    flow.DeviceLost();
    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    EXPECT_EQ(DeleteStep::Delete, flow.Answer(true, kSecond, nullptr));
}

TEST(MacroDeleteFlow, AMacroListChangedMeanwhileAbandons) {
    MacroDeleteFlow flow;
    const MacroDeleteTarget changed[] = {
        {"/data/keyboard/", 1, "c3"},  // another macro now at that place
        {"/data/keyboard/", 1, ""},    // the list is shorter
        {"/data/mouse/", 1, "b2"},     // another folder
    };
    for (const MacroDeleteTarget& now : changed) {
        ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
        EXPECT_EQ(DeleteStep::Abandon, flow.Answer(true, now, nullptr)) << now.guid;
    }
    // A second delete while the first waits for its answer is not started.
    ASSERT_EQ(DeleteStep::AskDelete, flow.Start(kSecond));
    EXPECT_EQ(DeleteStep::Stop, flow.Start({"/data/keyboard/", 0, "a1"}));
    EXPECT_EQ(kSecond, flow.Target());
    EXPECT_EQ(DeleteStep::Delete, flow.Answer(true, kSecond, nullptr));
}

}  // namespace
}  // namespace pages
