/*
 * Hands out time-stamp identifiers that differ within one process. A mutex guards the last
 * millisecond handed out, NextMilliseconds moves it forward, and FormatTimestampId turns it into
 * local-time text. The folder variant also skips identifiers whose file already exists.
 */
#include "profile/identifiers.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/file_io.h"

namespace profile {
namespace {

std::mutex& IdMutex() {
    static std::mutex m;
    return m;
}

int64_t& LastIdMilliseconds() {
    static int64_t last = 0;
    return last;
}

// The caller must hold IdMutex. The result never repeats or goes back: with last at 1000, a now of
// 1000, or of 900 after a clock step, gives 1001.
int64_t NextMilliseconds() {
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    int64_t& last = LastIdMilliseconds();
    last = now > last ? now : last + 1;
    return last;
}

}  // namespace

std::string FormatTimestampId(int64_t epochMilliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(epochMilliseconds / 1000);
    const int millis = static_cast<int>(epochMilliseconds % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  millis);
    return buffer;
}

std::string MakeTimestampId() {
    std::lock_guard lock(IdMutex());
    return FormatTimestampId(NextMilliseconds());
}

std::string MakeTimestampId(const std::string& folder, const std::string& extension) {
    std::lock_guard lock(IdMutex());
    for (;;) {
        // Each pass advances at least one millisecond, so the loop stops at the first identifier
        // with no matching file.
        std::string id = FormatTimestampId(NextMilliseconds());
        if (!platform::FileExists(folder + id + extension)) {
            return id;
        }
    }
}

bool IsPlainIdentifier(std::string_view id) {
    if (id.empty() || id.size() > 100) {
        return false;
    }
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '{' || c == '}';
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace profile
