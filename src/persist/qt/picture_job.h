#pragma once

#include <QByteArray>
#include <QImage>
#include <chrono>
#include <memory>
#include <thread>

namespace vorlan {

class VorlanDoc;
struct DrawResources;
struct PictureJobState;

// The clipboard picture of the selection as it stands when the job is made, drawn on two
// threads of its own (the SVG on one, the bitmap on the other), so that Copy returns at once
// and a program that asks for one half waits only while that half is not drawn yet. Made,
// asked and ended on the application's thread.
class PictureJob {
  public:
    PictureJob(VorlanDoc& doc, const DrawResources& resources);
    // Stops the drawing and waits for the threads; they end within the item at hand.
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    // The half asked for, waiting at most `limit` for it: null when it is not drawn by then,
    // or was stopped, or ran out of memory.
    QByteArray Svg(std::chrono::milliseconds limit) const;
    QImage Image(std::chrono::milliseconds limit) const;

    // Lets every job still drawing finish for at most `limit` in all, then stops the rest and
    // waits for their threads: for the end of the application, before the fonts go.
    static void FinishAll(std::chrono::milliseconds limit);

  private:
    void Finish(std::chrono::steady_clock::time_point deadline);

    // Shared with the threads, which may still be storing a half while a request waits.
    std::shared_ptr<PictureJobState> state_;
    std::thread svgThread_;
    std::thread imageThread_;
};

}  // namespace vorlan
