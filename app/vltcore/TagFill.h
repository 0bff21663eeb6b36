// The fill of a report template parser: an ordered table of tags, each with one handler, run in
// order until the first handler fails or the fill is asked to stop. Written once for the program's
// QC report parser and the report library's parser, each with its own tag set.
#pragma once

#include <array>
#include <condition_variable>
#include <mutex>
#include <string_view>

namespace vltcore {

// Whether a fill runs and whether it was asked to stop, under one lock, so that another thread
// (the owner's destructor) can stop a running fill between two steps and wait for its end.
class FillState {
public:
    // A fill starts: not finished, and an abort asked for before it is forgotten.
    void begin()
    {
        std::lock_guard lock(mutex_);
        finished_ = false;
        abortRequested_ = false;
    }
    // The fill has ended; whoever waits is released.
    void end()
    {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_all();
    }
    bool finished() const
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    bool abortRequested() const
    {
        std::lock_guard lock(mutex_);
        return abortRequested_;
    }
    void requestAbort()
    {
        std::lock_guard lock(mutex_);
        abortRequested_ = true;
    }
    // Asks a running fill to stop and waits until it has; returns at once when none runs.
    void abortAndWait()
    {
        std::unique_lock lock(mutex_);
        if (finished_)
            return;
        abortRequested_ = true;
        changed_.wait(lock, [this] { return finished_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool finished_ = true;
    bool abortRequested_ = false;
};

template <typename Parser>
struct TagEntry {
    std::string_view name;
    bool (*handler)(Parser&);
};

// Runs the handlers in table order. The result is false when a handler failed or the fill was
// stopped, so that no report is ever made from partial values; it is stored in `succeeded` before
// the fill counts as finished.
template <typename Parser, std::size_t N>
bool fillTags(Parser& parser, FillState& state, const std::array<TagEntry<Parser>, N>& tags, bool& succeeded)
{
    state.begin();
    bool result = true;
    for (const TagEntry<Parser>& tag : tags) {
        if (state.abortRequested() || !tag.handler(parser)) {
            result = false;
            break;
        }
    }
    succeeded = result;
    state.end();
    return result;
}

} // namespace vltcore
