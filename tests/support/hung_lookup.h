// A name lookup that never answers, as with a DNS server that swallows its
// queries: getaddrinfo() for any name under "hang.invalid" blocks until
// ReleaseHungLookups() or its time limit (QX70_HUNG_LOOKUP_MS, 10 s by
// default), then fails with EAI_AGAIN. Other names go to the system's
// resolver. Linking this file into a program replaces getaddrinfo for the
// libraries it loads (libcurl's resolver thread among them); the end-to-end
// tests preload it as a library. Each hung lookup writes one line
// "hung lookup: <name>" to stderr.
#pragma once

#include <chrono>

namespace testing_support {

inline constexpr const char* kHungHost = "updates.hang.invalid";

// Lookups that have started to hang since the program started.
int HungLookupsEntered();
// Waits until at least `count` lookups have started to hang.
bool WaitForHungLookups(int count, std::chrono::milliseconds bound);
// Ends every lookup that hangs now; later ones hang again.
void ReleaseHungLookups();
// Waits until no lookup hangs any more.
bool WaitHungLookupsEnded(std::chrono::milliseconds bound);

}  // namespace testing_support
