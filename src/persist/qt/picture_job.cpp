#include "persist/qt/picture_job.h"

#include <QCoreApplication>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "model/diagram_item.h"
#include "model/vorlan_doc.h"
#include "persist/qt/selection_picture.h"
#include "platform/draw_resources.h"

namespace vorlan {

namespace {

struct Form {
    // Set once the form is made, stopped or given up; the value stays null unless made.
    bool ended = false;
    QVariant value;
};

}  // namespace

struct PictureJobState {
    std::mutex mutex;
    std::condition_variable ended;
    std::atomic<bool> stop{false};
    Form svg;
    Form image;
    Form png;
    // The threads, joined on the application's thread once they have run out.
    std::vector<std::thread> threads;
    std::atomic<int> running{0};
};

namespace {

using Clock = std::chrono::steady_clock;
using FormOf = Form PictureJobState::*;

// Stopped jobs whose threads may still be running, and jobs alive. Touched only on the
// application's thread, and never destroyed: a clipboard let go of at the very end of the
// process must still find them.
std::vector<std::shared_ptr<PictureJobState>>& Stopped() {
    static auto* const stopped = new std::vector<std::shared_ptr<PictureJobState>>();
    return *stopped;
}

std::vector<std::shared_ptr<PictureJobState>>& Alive() {
    static auto* const alive = new std::vector<std::shared_ptr<PictureJobState>>();
    return *alive;
}

// Stopped jobs that may run at once; past it a Copy waits for the oldest, so that a burst of
// copies of a large selection cannot pile up documents and bitmaps.
constexpr size_t kMaxStopped = 4;

void Join(PictureJobState& state) {
    for (std::thread& thread : state.threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
}

void ReapStopped() {
    auto& stopped = Stopped();
    const auto done = std::remove_if(stopped.begin(), stopped.end(), [](const auto& state) {
        if (state->running.load() != 0) {
            return false;
        }
        Join(*state);  // the threads have run out: at once
        return true;
    });
    stopped.erase(done, stopped.end());
    while (stopped.size() > kMaxStopped) {
        Join(*stopped.front());
        stopped.erase(stopped.begin());
    }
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

void End(PictureJobState& state, FormOf form, QVariant value) {
    const std::lock_guard lock(state.mutex);
    if (!(state.*form).ended) {
        (state.*form).value = std::move(value);
        (state.*form).ended = true;
        state.ended.notify_all();
    }
}

// A large selection is drawn on several threads more, so that a program asking at once waits
// for a fraction of the time; the two forms are drawn at once, each split alike.
int ThreadsFor(const VorlanDoc& doc) {
    size_t selected = 0;
    for (size_t i = 0; i < doc.ItemCount(); ++i) {
        selected += doc.ItemAt(i)->selected ? 1 : 0;
    }
    return PictureThreads(selected);
}

void DrawSvg(VorlanDoc& doc, const DrawResources& own, PictureJobState& state) {
    const QByteArray svg = MakeSelectionSvg(doc, own, &state.stop, ThreadsFor(doc));
    End(state, &PictureJobState::svg, svg.isNull() ? QVariant() : QVariant(svg));
}

// Programs mostly ask for a PNG file: made here, it costs the application's thread nothing
// when they do (encoding the largest bitmap takes a tenth of a second or more).
void DrawBitmap(VorlanDoc& doc, const DrawResources& own, PictureJobState& state) {
    const QImage image = MakeSelectionImage(doc, own, &state.stop, ThreadsFor(doc));
    End(state, &PictureJobState::image, image.isNull() ? QVariant() : QVariant(image));
    QByteArray png;
    if (!image.isNull() && !state.stop.load()) {
        png = EncodeSelectionPng(image);
    }
    End(state, &PictureJobState::png, png.isEmpty() ? QVariant() : QVariant(png));
}

using Work = void (*)(VorlanDoc&, const DrawResources&, PictureJobState&);

// Runs `work` on a thread of its own over a document and fonts of its own; whatever of `forms`
// it leaves unmade (out of memory, no thread to be had) ends null.
void Start(const std::shared_ptr<PictureJobState>& state,
           const std::shared_ptr<const SelectionSnapshot>& snapshot, const DrawResources& resources,
           Work work, std::initializer_list<FormOf> forms) {
    const std::vector<FormOf> mine(forms);
    auto endRest = [mine](PictureJobState& s) {
        for (const FormOf form : mine) {
            End(s, form, QVariant());
        }
    };
    ++state->running;
    try {
        state->threads.emplace_back(
            [state, snapshot, own = CopyForThread(resources), work, endRest] {
                try {
                    VorlanDoc copy;
                    snapshot->Restore(copy);
                    work(copy, own, *state);
                } catch (const std::exception&) {
                    // nothing offered rather than a crash
                }
                endRest(*state);
                --state->running;
            });
    } catch (const std::system_error&) {
        endRest(*state);
        --state->running;
    }
}

QVariant Await(PictureJobState& state, const Form& form, std::chrono::milliseconds limit) {
    std::unique_lock lock(state.mutex);
    state.ended.wait_for(lock, limit, [&form] { return form.ended; });
    return form.ended ? form.value : QVariant();
}

}  // namespace

PictureJob::PictureJob(VorlanDoc& doc, const DrawResources& resources)
    : state_(std::make_shared<PictureJobState>()) {
    HookApplicationEnd();
    ReapStopped();
    const auto snapshot = std::make_shared<const SelectionSnapshot>(doc);
    Start(state_, snapshot, resources, &DrawSvg, {&PictureJobState::svg});
    Start(state_, snapshot, resources, &DrawBitmap,
          {&PictureJobState::image, &PictureJobState::png});
    Alive().push_back(state_);
}

PictureJob::~PictureJob() {
    state_->stop = true;
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), state_), alive.end());
    Stopped().push_back(state_);
    ReapStopped();
}

QVariant PictureJob::Get(Form form, std::chrono::milliseconds limit) const {
    switch (form) {
        case Form::Svg:
            return Await(*state_, state_->svg, limit);
        case Form::Image:
            return Await(*state_, state_->image, limit);
        case Form::Png:
            break;
    }
    return Await(*state_, state_->png, limit);
}

void PictureJob::FinishAll(std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (const auto& state : Alive()) {
        std::unique_lock lock(state->mutex);
        state->ended.wait_until(lock, deadline, [&state] {
            return state->svg.ended && state->image.ended && state->png.ended;
        });
    }
    for (const auto& state : Alive()) {
        state->stop = true;
        Join(*state);
    }
    for (const auto& state : Stopped()) {
        Join(*state);
    }
    Stopped().clear();
}

}  // namespace vorlan
