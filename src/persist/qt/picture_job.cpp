#include "persist/qt/picture_job.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

#include "model/vorlan_doc.h"
#include "persist/qt/selection_picture.h"
#include "platform/draw_resources.h"

namespace vorlan {

namespace {

template <typename Value>
struct Half {
    // Set once the half is drawn, stopped or given up; the value stays null unless drawn.
    bool ended = false;
    Value value;
};

}  // namespace

struct PictureJobState {
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<bool> stop{false};
    Half<QByteArray> svg;
    Half<QImage> image;
};

namespace {

using Clock = std::chrono::steady_clock;

// The jobs alive, for the end of the application; touched only on the application's thread.
std::vector<PictureJob*>& LiveJobs() {
    static std::vector<PictureJob*> jobs;
    return jobs;
}

void FinishAllAtExit() {
    // Long enough for a large selection to reach a clipboard manager whole, short enough that
    // quitting never seems to hang.
    PictureJob::FinishAll(std::chrono::seconds(3));
}

// The application's destructor calls this before it lets go of the clipboard and the fonts.
void HookApplicationEnd() {
    static const QCoreApplication* hooked = nullptr;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app != nullptr && app != hooked) {
        hooked = app;
        qAddPostRoutine(&FinishAllAtExit);
    }
}

template <typename Value>
void End(PictureJobState& state, Half<Value> PictureJobState::*half, Value value) {
    const std::lock_guard lock(state.mutex);
    (state.*half).value = std::move(value);
    (state.*half).ended = true;
    state.ended.notify_all();
}

// Draws one half from a document and fonts of the thread's own.
template <typename Value>
std::thread StartHalf(const std::shared_ptr<PictureJobState>& state,
                      Half<Value> PictureJobState::*half,
                      const std::shared_ptr<const SelectionSnapshot>& snapshot,
                      const DrawResources& resources,
                      Value (*draw)(VorlanDoc&, const DrawResources&, const std::atomic<bool>*)) {
    try {
        return std::thread([state, half, snapshot, own = CopyForThread(resources), draw] {
            Value value;
            try {
                VorlanDoc copy;
                snapshot->Restore(copy);
                value = draw(copy, own, &state->stop);
            } catch (const std::exception&) {
                value = Value();  // out of memory: nothing offered rather than a crash
            }
            End(*state, half, std::move(value));
        });
    } catch (const std::system_error&) {
        End(*state, half, Value());  // no thread to be had: that half is not offered
        return std::thread();
    }
}

template <typename Value>
Value Await(PictureJobState& state, const Half<Value>& half, std::chrono::milliseconds limit) {
    std::unique_lock lock(state.mutex);
    state.ended.wait_for(lock, limit, [&half] { return half.ended; });
    return half.ended ? half.value : Value();
}

}  // namespace

PictureJob::PictureJob(VorlanDoc& doc, const DrawResources& resources)
    : state_(std::make_shared<PictureJobState>()) {
    HookApplicationEnd();
    const auto snapshot = std::make_shared<const SelectionSnapshot>(doc);
    svgThread_ = StartHalf(state_, &PictureJobState::svg, snapshot, resources, &MakeSelectionSvg);
    imageThread_ =
        StartHalf(state_, &PictureJobState::image, snapshot, resources, &MakeSelectionImage);
    LiveJobs().push_back(this);
}

PictureJob::~PictureJob() {
    Finish(Clock::now());
    auto& jobs = LiveJobs();
    jobs.erase(std::remove(jobs.begin(), jobs.end(), this), jobs.end());
}

QByteArray PictureJob::Svg(std::chrono::milliseconds limit) const {
    return Await(*state_, state_->svg, limit);
}

QImage PictureJob::Image(std::chrono::milliseconds limit) const {
    return Await(*state_, state_->image, limit);
}

void PictureJob::Finish(Clock::time_point deadline) {
    {
        std::unique_lock lock(state_->mutex);
        state_->ended.wait_until(lock, deadline,
                                 [this] { return state_->svg.ended && state_->image.ended; });
    }
    state_->stop = true;
    for (std::thread* thread : {&svgThread_, &imageThread_}) {
        if (thread->joinable()) {
            thread->join();
        }
    }
}

void PictureJob::FinishAll(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (PictureJob* job : LiveJobs()) {
        job->Finish(deadline);
    }
}

}  // namespace vorlan
