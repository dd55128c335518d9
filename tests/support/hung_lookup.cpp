/*
 * Defines getaddrinfo with C linkage, so it replaces the library's version. Names under
 * hang.invalid park the calling thread in Hang; any other name goes to the next definition, found
 * through dlsym. Hung threads and the test-facing functions share one State behind a mutex and
 * condition variable. In it, entered counts every hang ever started, active counts those still
 * waiting, and releases is a generation counter. A release bumps the generation, which ends only
 * the waits that began before it; each wait also ends after LimitMs and returns EAI_AGAIN.
 */
#include "support/hung_lookup.h"

#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace testing_support {
namespace {

constexpr long kDefaultLimitMs = 10000;

struct State {
    std::mutex mutex;
    std::condition_variable cv;
    int entered = 0;
    int active = 0;
    // Each release increments this, and a hang waits for it to differ from the value it saw on
    // entry.
    unsigned long releases = 0;
};

// Never destroyed: a resolver thread may still hang here at exit.
State& Shared() {
    static State* state = new State;
    return *state;
}

// Lowercases the name and drops one trailing dot, then matches hang.invalid itself or any name
// ending in ".hang.invalid": "Updates.Hang.Invalid." matches, but "xhang.invalid" does not.
bool IsHungName(const char* node) {
    if (node == nullptr)
        return false;
    std::string name(node);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    const std::string suffix = ".hang.invalid";
    return name == "hang.invalid" ||
           (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0);
}

long LimitMs() {
    const char* text = std::getenv("QX70_HUNG_LOOKUP_MS");
    if (text == nullptr || *text == '\0')
        return kDefaultLimitMs;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Only a whole decimal number of zero or more is taken; "abc", "5s" or "-1" fall back to
    // 10000.
    return end != text && *end == '\0' && value >= 0 ? value : kDefaultLimitMs;
}

void Note(const char* node) {
    const std::string line = std::string("hung lookup: ") + node + "\n";
    // A single write to descriptor 2; its result is ignored.
    [[maybe_unused]] const ssize_t n = ::write(2, line.data(), line.size());
}

int Hang(const char* node) {
    Note(node);
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    ++state.entered;
    ++state.active;
    // Wakes WaitForHungLookups, which waits for entered to reach its count.
    state.cv.notify_all();
    // Read under the lock, so a release after this point ends the wait, while one before it does
    // not.
    const unsigned long generation = state.releases;
    // The wait ends on a release or after LimitMs; either way the lookup then fails with
    // EAI_AGAIN.
    state.cv.wait_for(lock, std::chrono::milliseconds(LimitMs()),
                      [&] { return state.releases != generation; });
    --state.active;
    // Wakes WaitHungLookupsEnded, since active may now be 0.
    state.cv.notify_all();
    return EAI_AGAIN;
}

}  // namespace

int HungLookupsEntered() {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    return state.entered;
}

bool WaitForHungLookups(int count, std::chrono::milliseconds bound) {
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    return state.cv.wait_for(lock, bound, [&] { return state.entered >= count; });
}

void ReleaseHungLookups() {
    State& state = Shared();
    std::lock_guard lock(state.mutex);
    ++state.releases;
    state.cv.notify_all();
}

bool WaitHungLookupsEnded(std::chrono::milliseconds bound) {
    State& state = Shared();
    std::unique_lock lock(state.mutex);
    return state.cv.wait_for(lock, bound, [&] { return state.active == 0; });
}

}  // namespace testing_support

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
    if (testing_support::IsHungName(node))
        return testing_support::Hang(node);
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // Resolved once. RTLD_NEXT finds the getaddrinfo that this definition hides; if none is found,
    // every other lookup fails with EAI_SYSTEM.
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real != nullptr ? real(node, service, hints, result) : EAI_SYSTEM;
}
