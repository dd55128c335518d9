/*
 * Tests HttpClient against a local TestServer that records each raw request and replies with a
 * scripted response, or with none to mimic a silent server. They check the exact bytes sent and
 * the return value: the answer's length, 0 on failure, or -1 for refused parameters. They also
 * check the LastOutcome, LastStatus and LastError reports, the URL policy (https anywhere, plain
 * http only on loopback), redirect limits, the answer size cap, timeouts and the stop event. The
 * fixture requires global HTTP initialisation to succeed before each test.
 */
#include "update/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/hung_lookup.h"
#include "update/test_server.h"

namespace {

using update::HttpClient;
using update::HttpOutcome;
using update_test::Response;
using update_test::TestServer;

class HttpClientTest : public ::testing::Test {
  protected:
    // Asserting in SetUp ends the test before any client is built if global initialisation fails.
    void SetUp() override { ASSERT_TRUE(update::InitHttpGlobally()); }
};

// Matches may overlap, because the next search starts one past the previous hit: "aaa" searched
// for "aa" counts 2. The tests use it to check that a header appears exactly once.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(HttpClientTest, PostSendsTheHeadersAndTheBodyWithItsNul) {
    TestServer server([](const std::string&) { return Response("200 OK", "{\"a\":1}"); });
    ASSERT_TRUE(server.Ok());
    HttpClient client;
    std::string out;
    // The explicit length keeps the trailing NUL: the text is 22 characters, and the NUL makes 23,
    // which the Content-Length check below expects.
    const std::string body("app_key=NULL&version=0\0", 23);
    // The result is the answer body's length: {"a":1} is 7 bytes. The method given as "post" is
    // sent in upper case.
    EXPECT_EQ(client.Request("post", server.Url("/api/updates"), body, out), 7);
    EXPECT_EQ(out, "{\"a\":1}");
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::Answered);
    EXPECT_EQ(client.LastStatus(), 200);

    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string& r = requests[0];
    // rfind from position 0 only tests for a prefix; a result of 0 means the request starts with
    // that line.
    EXPECT_EQ(r.rfind("POST /api/updates HTTP/1.1\r\n", 0), 0u) << r;
    EXPECT_NE(r.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
    EXPECT_NE(r.find("\r\nAccept:application/prs.Tavik.v1+json\r\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\r\nUser-Agent: WinHTTP Client/1.0\r\n"), std::string::npos);
    // Exactly one Content-Length and no Expect header, so the body is sent with the headers rather
    // than after a 100-continue round trip.
    EXPECT_EQ(Count(r, "Content-Length:"), 1u);
    EXPECT_NE(r.find("\r\nContent-Length: 23\r\n"), std::string::npos);
    EXPECT_EQ(Count(r, "Expect:"), 0u);
    const size_t end = r.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    // The bytes after the blank line must equal the body, and the last byte must be the NUL, which
    // shows the body was not cut at it.
    EXPECT_EQ(r.substr(end + 4), body);
    EXPECT_EQ(r.back(), '\0');
}

TEST_F(HttpClientTest, GetWithoutBodySendsContentLengthZero) {
    TestServer server([](const std::string&) { return Response("200 OK", "x"); });
    ASSERT_TRUE(server.Ok());
    HttpClient client;
    std::string out;
    // "Get" goes out as GET with the query kept; the result 1 is the length of "x".
    EXPECT_EQ(client.Request("Get", server.Url("/q?a=1"), "", out), 1);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].rfind("GET /q?a=1 HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("\r\nContent-Length: 0\r\n"), std::string::npos);
    // Even without a body, Content-Length 0 is sent and nothing follows the header block.
    EXPECT_EQ(requests[0].substr(requests[0].find("\r\n\r\n") + 4), "");
}

TEST_F(HttpClientTest, RefusedParametersReturnMinusOneAndLeaveTheBuffer) {
    HttpClient client;
    std::string out = "kept";
    // An empty URL is refused with the path-not-found error, and an unsupported method with the
    // invalid-parameter error. Both return -1 and leave out untouched.
    EXPECT_EQ(client.Request("POST", "", "", out), -1);
    EXPECT_EQ(client.LastError(), update::kErrorPathNotFound);
    EXPECT_EQ(client.Request("PUT", "https://127.0.0.1/", "", out), -1);
    EXPECT_EQ(client.LastError(), update::kErrorInvalidParameter);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::BadParameter);
    // Reset clears the last error; the default timeouts read back as 60000 ms to connect and 30000
    // ms to receive.
    client.Reset();
    EXPECT_EQ(client.LastError(), 0);
    EXPECT_EQ(client.GetTimeouts().connectMs, 60000);
    EXPECT_EQ(client.GetTimeouts().receiveMs, 30000);
}

TEST_F(HttpClientTest, An404BodyComesBackWithItsStatus) {
    TestServer server([](const std::string&) { return Response("404 Not Found", "<h1>no</h1>"); });
    ASSERT_TRUE(server.Ok());
    HttpClient client;
    std::string out;
    // A non-2xx answer still returns its body and length: "<h1>no</h1>" is 11 bytes. The outcome
    // is Answered and the status is 404.
    EXPECT_EQ(client.Request("POST", server.Url("/api/updates"), "a", out), 11);
    EXPECT_EQ(out, "<h1>no</h1>");
    EXPECT_EQ(client.LastStatus(), 404);
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::Answered);
}

TEST_F(HttpClientTest, UnreachableOrRefusedUrlsGiveTheMarker) {
    HttpClient client;
    std::string out;
    // On the port given by ClosedPort the connection fails. The client returns 0, writes the
    // marker into out, reports NotSent and sets a non-zero error.
    const std::string closed = "http://127.0.0.1:" + std::to_string(update_test::ClosedPort());
    EXPECT_EQ(client.Request("POST", closed + "/api/updates", "a", out), 0);
    EXPECT_EQ(out, "NO_LINK_SERVER");
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::NotSent);
    EXPECT_NE(client.LastError(), 0);

    // Plain http to another host, other schemes and over-long paths are never tried.
    for (const std::string& url :
         {std::string("http://192.0.2.1/api/"), std::string("file:///etc/passwd"),
          std::string("ftp://127.0.0.1/"), std::string("not a url"),
          "https://127.0.0.1/" + std::string(1400, 'a')}) {
        // Clearing out each round means the marker check reflects only this URL's request.
        out.clear();
        EXPECT_EQ(client.Request("GET", url, "", out), 0) << url;
        EXPECT_EQ(out, "NO_LINK_SERVER") << url;
    }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttpsOrLoopback) {
    for (const std::string& target :
         std::vector<std::string>{"file:///etc/passwd", "http://192.0.2.1/api/updates"}) {
        TestServer server([&](const std::string&) {
            return Response("302 Found", "moved", "Location: " + target + "\r\n");
        });
        ASSERT_TRUE(server.Ok());
        HttpClient client;
        std::string out;
        // Redirects to a file URL or to plain http on another host are not followed. The 302 body
        // "moved" (5 bytes) comes back with status 302, and the server saw a single request.
        EXPECT_EQ(client.Request("POST", server.Url("/api/updates"), "a", out), 5) << target;
        EXPECT_EQ(client.LastStatus(), 302);
        EXPECT_EQ(server.Requests().size(), 1u);
    }

    // A loopback target is taken; a POST after a 302 goes on as GET.
    int port = 0;
    // The handler captures port by reference because the port is known only after construction; it
    // is assigned before any request is made.
    TestServer server([&](const std::string& request) -> std::optional<std::string> {
        if (request.find(" /new ") != std::string::npos)
            return Response("200 OK", "here");
        return Response("302 Found", "",
                        "Location: http://127.0.0.1:" + std::to_string(port) + "/new\r\n");
    });
    ASSERT_TRUE(server.Ok());
    port = server.Port();
    HttpClient client;
    std::string out;
    // The loopback redirect is followed; 4 is the length of "here", and the second request arrives
    // as GET although the first was POST.
    EXPECT_EQ(client.Request("POST", server.Url("/old"), "a", out), 4);
    EXPECT_EQ(out, "here");
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rfind("GET /new HTTP/1.1\r\n", 0), 0u);
}

TEST_F(HttpClientTest, AnAnswerOverTheCapIsRefused) {
    // A 5 MiB body, large enough that both requests end with TooLarge.
    const std::string big(5 * 1024 * 1024, 'x');
    TestServer server([&](const std::string&) { return Response("200 OK", big); });
    ASSERT_TRUE(server.Ok());
    HttpClient client;
    std::string out;
    EXPECT_EQ(client.Request("POST", server.Url("/api/updates"), "a", out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::TooLarge);

    // The same without a length announced: the cap ends the transfer.
    TestServer chunked(
        [&](const std::string&) { return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big; });
    ASSERT_TRUE(chunked.Ok());
    EXPECT_EQ(client.Request("POST", chunked.Url("/api/updates"), "a", out), 0);
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::TooLarge);
}

TEST_F(HttpClientTest, TheStopEventEndsABlackholedRequest) {
    // Returning nullopt makes the server accept the request and never reply.
    TestServer server([](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(server.Ok());
    platform::StopEvent stop;
    HttpClient client;
    std::string out;
    // -2 marks "not yet assigned", distinct from the real results 0 and -1.
    int result = -2;
    std::chrono::steady_clock::time_point returned;
    std::thread requester([&] {
        result = client.Request("POST", server.Url("/api/updates"), "a", out,
                                update::kDefaultAnswerCap, &stop);
        returned = std::chrono::steady_clock::now();
    });
    // Stop is set only once the server holds the request, so it interrupts a request in flight;
    // the thread must return within one second.
    ASSERT_TRUE(server.WaitForRequests(1, 5000));
    const auto stopped = std::chrono::steady_clock::now();
    stop.Set();
    requester.join();
    EXPECT_LT(returned - stopped, std::chrono::seconds(1));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::Stopped);
}

TEST_F(HttpClientTest, TheStopEventEndsARequestWhoseNameLookupHangs) {
    // libcurl resolves on a thread of its own; a stopped request must not
    // wait for that thread, which answers only when the lookup gives up.
    platform::StopEvent stop;
    HttpClient client;
    std::string out;
    int result = -2;
    std::chrono::steady_clock::time_point returned;
    // The baseline makes the wait below count only this test's lookup, not any earlier one.
    const int before = testing_support::HungLookupsEntered();
    std::thread requester([&] {
        result = client.Request("POST", std::string("https://") + testing_support::kHungHost + "/",
                                "a", out, update::kDefaultAnswerCap, &stop);
        returned = std::chrono::steady_clock::now();
    });
    ASSERT_TRUE(testing_support::WaitForHungLookups(before + 1, std::chrono::seconds(5)));
    const auto stopped = std::chrono::steady_clock::now();
    stop.Set();
    requester.join();
    EXPECT_LT(returned - stopped, std::chrono::seconds(1));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::Stopped);
    // Letting the held lookup finish keeps its thread from outliving the test.
    testing_support::ReleaseHungLookups();
    EXPECT_TRUE(testing_support::WaitHungLookupsEnded(std::chrono::seconds(5)));
}

TEST_F(HttpClientTest, AStalledAnswerTimesOut) {
    TestServer server([](const std::string&) { return std::nullopt; });
    ASSERT_TRUE(server.Ok());
    HttpClient client;
    // With the three 1000 ms timeouts, the silent server ends the request by timeout within
    // seconds instead of the 30000 ms default.
    client.SetTimeouts({0, 1000, 1000, 1000});
    std::string out;
    EXPECT_EQ(client.Request("POST", server.Url("/api/updates"), "a", out), 0);
    EXPECT_EQ(client.LastOutcome(), HttpOutcome::TimedOut);
    // A timeout is not reported with the unreachable marker, which keeps a silent server apart
    // from one that cannot be reached.
    EXPECT_NE(out, "NO_LINK_SERVER");
}

TEST(UrlPolicyTest, HttpsAnywhereHttpOnlyOnLoopback) {
    EXPECT_TRUE(update::IsAllowedUrl("https://updates.example.org/api/"));
    EXPECT_TRUE(update::IsAllowedUrl("http://127.0.0.1:8080/api/"));
    EXPECT_TRUE(update::IsAllowedUrl("http://localhost/api/"));
    EXPECT_TRUE(update::IsAllowedUrl("http://[::1]:9/api/"));
    EXPECT_FALSE(update::IsAllowedUrl("http://updates.example.org/api/"));
    EXPECT_FALSE(update::IsAllowedUrl("http://127.0.0.1.example.org/"));
    EXPECT_FALSE(update::IsAllowedUrl("http://128.0.0.1/"));
    EXPECT_FALSE(update::IsAllowedUrl("file:///tmp/x"));
    EXPECT_FALSE(update::IsAllowedUrl(""));
}

}  // namespace
