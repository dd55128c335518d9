#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "platform/debug_output.h"
#include "platform/thread_reaper.h"
#include "update/http_client.h"

int main(int argc, char** argv) {
    // libcurl's global set-up is not thread-safe: before any thread exists.
    update::InitHttpGlobally();
    const int code = app::RunApplication(argc, argv);
    // Threads that windows handed over (an update check stopped on close)
    // are joined before static destruction, which they must not meet.
    if (!platform::JoinAdoptedThreads(std::chrono::milliseconds(2000))) {
        platform::DebugOutput("a stopped worker did not end: exit without static destruction");
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
