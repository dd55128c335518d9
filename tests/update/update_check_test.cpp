/*
 * Tests UpdateCheck, whose background worker posts one request per row of an update target table
 * to the configured URL. The worker reports each row through a row callback, finishes with a
 * summary callback, and records the date of a completed check in a date file. A local TestServer
 * stands in for the server, and a promise lets the test wait for the summary. Stop is tested to
 * return quickly when the server or a name lookup hangs, to let no callback run after it returns,
 * and to leave the worker to ThreadReaper. Building the request URL from a base and from
 * QX70_UPDATE_URL is tested last.
 */
#include "update/update_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/thread_reaper.h"
#include "support/hung_lookup.h"
#include "support/temp_dir.h"
#include "update/test_server.h"
#include "update/update_time.h"

namespace {

using namespace update;
using update_test::Response;
using update_test::TestServer;

// The same table is rebuilt in the first test to compute the expected request bodies, so every
// call must fill it identically.
UpdateTargetTable Table() {
    UpdateTargetTable table = DefaultTargetTable();
    FillCurrentVersions(
        table,
        {{0x320F, 0x22AB, 1, 0, true, false, 0x0110}, {0x0000, 0x0000, 2, 0, true, true, 0x0105}},
        "0.1.0");
    return table;
}

// Shared by the worker's callbacks and the test thread: rows and infos are guarded by mutex, and
// done is fulfilled by the summary callback.
struct Results {
    std::mutex mutex;
    std::vector<int> rows;
    std::vector<UpdateInfo> infos;
    std::promise<CheckSummary> done;
};

class UpdateCheckTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(InitHttpGlobally()); }

    // The callbacks hold results by reference, so each test calls Stop before results leaves
    // scope. A second summary for the same Results would make set_value throw.
    bool StartCheck(UpdateCheck& check, Results& results, UpdateCheck::Options options) {
        return check.Start(
            Table(), std::move(options),
            [&results](int row, const UpdateInfo& info) {
                std::lock_guard lock(results.mutex);
                results.rows.push_back(row);
                results.infos.push_back(info);
            },
            [&results](const CheckSummary& summary) { results.done.set_value(summary); });
    }
};

TEST_F(UpdateCheckTest, OnePostPerRowInRowOrder) {
    TestServer server([](const std::string& request) -> std::optional<std::string> {
        // The mouse row gets an offer; the others are up to date.
        if (request.find("MS01") != std::string::npos) {
            return Response("200 OK", R"({"name":"ms","version":"106","path":"https://x/m"})");
        }
        return Response("200 OK", "{}");
    });
    ASSERT_TRUE(server.Ok());
    testing_support::TempDir dir;
    UpdateCheck check;
    Results results;
    std::future<CheckSummary> done = results.done.get_future();
    ASSERT_TRUE(
        StartCheck(check, results, {server.Url("/api/updates"), dir.File("updatetime.config")}));
    // The wait is bounded so a hung check fails the test instead of blocking it.
    ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const CheckSummary summary = done.get();
    check.Stop();

    EXPECT_EQ(summary.overall, OverallState::HaveUpdate);
    EXPECT_TRUE(summary.serverConfigured);
    ASSERT_EQ(summary.rows.size(), 4u);
    // Four rows come back; the mouse row is marked available, and its version "106" is shown as
    // "V106".
    EXPECT_EQ(summary.rows[kMouseRow].status, kStateUpdateAvailable);
    EXPECT_EQ(summary.rows[kMouseRow].newText, "V106");
    // Row callbacks arrive in row order 0 to 3.
    EXPECT_EQ(results.rows, (std::vector<int>{0, 1, 2, 3}));

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const UpdateTargetTable table = Table();
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].rfind("POST /api/updates HTTP/1.1\r\n", 0), 0u);
        // Each post's body equals RequestBody of the matching row, which shows one post per row in
        // table order.
        EXPECT_EQ(requests[i].substr(requests[i].find("\r\n\r\n") + 4), RequestBody(table[i]));
    }
    // A completed check records today's date in the date file.
    EXPECT_EQ(ReadCheckDate(dir.File("updatetime.config")), TodayCheckDate());
}

TEST_F(UpdateCheckTest, NoServerConfiguredMakesNoRequest) {
    testing_support::TempDir dir;
    UpdateCheck check;
    Results results;
    std::future<CheckSummary> done = results.done.get_future();
    // An empty URL means no server: overall is NotReached, and every row is unreachable yet keeps
    // the up-to-date status.
    ASSERT_TRUE(StartCheck(check, results, {"", dir.File("updatetime.config")}));
    ASSERT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const CheckSummary summary = done.get();
    check.Stop();
    EXPECT_FALSE(summary.serverConfigured);
    EXPECT_EQ(summary.overall, OverallState::NotReached);
    for (const UpdateInfo& row : summary.rows) {
        EXPECT_TRUE(row.unreachable);
        EXPECT_EQ(row.status, kStateUpToDate);
    }
    // Nothing was checked, so no date is recorded.
    EXPECT_FALSE(ReadCheckDate(dir.File("updatetime.config")));
}

TEST_F(UpdateCheckTest, StopEndsAHungCheckAndDropsLateResults) {
    TestServer server([](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(server.Ok());
    UpdateCheck check;
    Results results;
    // An empty date-file path is given. The second Start is refused while the first check is still
    // running.
    ASSERT_TRUE(StartCheck(check, results, {server.Url("/api/updates"), ""}));
    EXPECT_FALSE(StartCheck(check, results, {server.Url("/api/updates"), ""}));
    // Stop is timed only once the unanswered post is in flight.
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    const auto before = std::chrono::steady_clock::now();
    check.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_FALSE(check.Running());
    std::lock_guard lock(results.mutex);
    // The unanswered post means no row was reported, and the worker never moved on to a second
    // post.
    EXPECT_TRUE(results.rows.empty());
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(UpdateCheckTest, StopDuringAHungNameLookupNeitherWaitsNorHoldsUpTheNextCheck) {
    // Earlier checks' reports are not this one's.
    ASSERT_TRUE(platform::ThreadReaper::Instance().WaitIdle(std::chrono::seconds(5)));
    platform::DebugCapture capture;
    const std::string url = std::string("https://") + testing_support::kHungHost + "/api/updates";
    const int before = testing_support::HungLookupsEntered();
    UpdateCheck check;
    Results results;
    ASSERT_TRUE(StartCheck(check, results, {url, ""}));
    // The lookup for the host never completes while held, so the worker is blocked inside name
    // resolution when Stop is called.
    ASSERT_TRUE(testing_support::WaitForHungLookups(before + 1, std::chrono::seconds(5)));
    auto start = std::chrono::steady_clock::now();
    check.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500))
        << "Stop waited for the lookup";
    EXPECT_FALSE(check.Running());

    // A new check starts at once and is stopped the same way.
    ASSERT_TRUE(StartCheck(check, results, {url, ""}));
    ASSERT_TRUE(testing_support::WaitForHungLookups(before + 2, std::chrono::seconds(5)));
    start = std::chrono::steady_clock::now();
    check.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // Both workers end on their own and are joined off this thread.
    EXPECT_TRUE(platform::ThreadReaper::Instance().WaitIdle(std::chrono::seconds(5)));
    // Both workers end and are joined while the lookups are still held, and neither logs the 500
    // ms warning.
    EXPECT_EQ(capture.Count("update check ended"), 2u);
    EXPECT_FALSE(capture.Contains("update check still running after 500 ms"));
    {
        std::lock_guard lock(results.mutex);
        EXPECT_TRUE(results.rows.empty());
    }
    // Releasing the held lookups lets their threads end before the next test.
    testing_support::ReleaseHungLookups();
    EXPECT_TRUE(testing_support::WaitHungLookupsEnded(std::chrono::seconds(5)));
}

TEST_F(UpdateCheckTest, NoCallbackRunsOnceStopHasReturned) {
    // The worker outlives Stop(); its results, which race the stop here
    // because the server answers at once, must not reach the caller.
    TestServer server([](const std::string&) { return Response("200 OK", "{}"); });
    ASSERT_TRUE(server.Ok());
    for (int round = 0; round < 20; ++round) {
        // The flags live in shared_ptr so the callback copies kept by the worker stay valid beyond
        // this round.
        auto stopped = std::make_shared<std::atomic<bool>>(false);
        auto late = std::make_shared<std::atomic<int>>(0);
        auto count = [stopped, late] {
            if (*stopped)
                ++*late;
        };
        // The request count so far lets the wait target this round's first post.
        const size_t sent = server.Requests().size();
        UpdateCheck check;
        ASSERT_TRUE(check.Start(
            Table(), {server.Url("/api/updates"), ""}, [count](int, const UpdateInfo&) { count(); },
            [count](const CheckSummary&) { count(); }));
        ASSERT_TRUE(server.WaitForRequests(sent + 1, 5000));
        check.Stop();
        *stopped = true;
        // Waiting for the reaper lets any outstanding worker finish before late is read.
        EXPECT_TRUE(platform::ThreadReaper::Instance().WaitIdle(std::chrono::seconds(5)));
        EXPECT_EQ(*late, 0) << "round " << round;
    }
}

// "updates" is appended, with a slash added when missing. Plain http is accepted only for a
// loopback host when the second argument is true, and a refused base gives an empty string.
TEST(UpdateUrlTest, BaseAndOverride) {
    EXPECT_EQ(RequestUrlFromBase("https://u.example.org/api/", false),
              "https://u.example.org/api/updates");
    EXPECT_EQ(RequestUrlFromBase("https://u.example.org/api", false),
              "https://u.example.org/api/updates");
    EXPECT_EQ(RequestUrlFromBase("http://127.0.0.1:8080/api/", false), "");
    EXPECT_EQ(RequestUrlFromBase("http://127.0.0.1:8080/api/", true),
              "http://127.0.0.1:8080/api/updates");
    EXPECT_EQ(RequestUrlFromBase("http://u.example.org/api/", true), "");
    EXPECT_EQ(RequestUrlFromBase("", true), "");

    // The environment override follows the loopback-http rule; a plain http host elsewhere gives
    // an empty URL. Unsetting it restores the environment for later tests.
    ASSERT_EQ(setenv("QX70_UPDATE_URL", "http://localhost:9/api/", 1), 0);
    EXPECT_EQ(UpdateRequestUrl(), "http://localhost:9/api/updates");
    ASSERT_EQ(setenv("QX70_UPDATE_URL", "http://u.example.org/api/", 1), 0);
    EXPECT_EQ(UpdateRequestUrl(), "");
    ASSERT_EQ(unsetenv("QX70_UPDATE_URL"), 0);
    EXPECT_EQ(UpdateRequestUrl(), "");  // the default build names no server
}

}  // namespace
