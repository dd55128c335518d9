// The update check: one request per row, one row after another, on its own
// thread. The worker only sees its copy of the table and hands each result
// to a callback; the UI posts it to its own thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/worker_thread.h"
#include "update/update_targets.h"

namespace update {

// The address requests go to: $QX70_UPDATE_URL when set (https, or http on
// the loopback host), else the build's API base (https only), followed by
// "updates". Empty when no usable server is configured: no request is made.
std::string UpdateRequestUrl();
// As above for a given base ("" when refused); a missing final '/' is added.
std::string RequestUrlFromBase(const std::string& base, bool allowLoopbackHttp);

struct CheckSummary {
    OverallState overall = OverallState::NotReached;
    bool serverConfigured = false;
    std::vector<UpdateInfo> rows;
};

class UpdateCheck {
  public:
    // Called on the worker thread; never after Stop() has returned, and not
    // at all once the stop event is set. A callback must not call Stop().
    using RowCallback = std::function<void(int row, const UpdateInfo& info)>;
    using DoneCallback = std::function<void(const CheckSummary& summary)>;

    struct Options {
        std::string url;           // "" : no server configured, no request
        std::string dateFilePath;  // "" : the date is not recorded
        std::chrono::milliseconds connectTimeout{60000};
        std::chrono::milliseconds stallTimeout{30000};
    };

    UpdateCheck() = default;
    ~UpdateCheck();
    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    // Starts a check over `table`; false when one is still running.
    bool Start(UpdateTargetTable table, Options options, RowCallback onRow, DoneCallback onDone);
    // Ends the check without waiting for it: a request in flight is cut
    // short, no callback runs once this returns, and the worker goes to the
    // process's ThreadReaper, which writes the outcome of the bounded wait
    // (with `texts` when given) and joins it. A name lookup that never
    // answers holds up neither the caller nor the next check.
    void Stop(const platform::JoinTexts* texts = nullptr);
    bool Running() const { return worker_.Running(); }

    // Closes the gate to the callbacks; shared with the worker, which may
    // outlive this object.
    struct Gate {
        std::mutex mutex;
        bool open = true;
    };

  private:
    std::shared_ptr<Gate> gate_;
    platform::WorkerThread worker_;
};

}  // namespace update
