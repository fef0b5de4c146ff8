#pragma once

#include <QVariant>
#include <chrono>
#include <memory>

namespace vorlan {

class VorlanDoc;
struct DrawResources;
struct PictureJobState;

// The clipboard picture of the selection as it stands when the job is made, drawn on two
// threads of its own (the SVG on one; the bitmap and then its PNG file on the other; a large
// selection's forms each split over a few threads more, see PictureThreads), so that
// Copy returns at once and a program that asks for one form waits only while that form is not
// made yet. Made, asked and ended on the application's thread.
class PictureJob {
  public:
    PictureJob(VorlanDoc& doc, const DrawResources& resources);
    // Stops the drawing without waiting for it: the threads end within the item at hand (or
    // the PNG at hand) on their own.
    ~PictureJob();
    PictureJob(const PictureJob&) = delete;
    PictureJob& operator=(const PictureJob&) = delete;

    enum class Form { Svg, Image, Png };
    // The form asked for (SVG and PNG bytes, or a QImage), waiting at most `limit` for it:
    // null when it is not made by then, or was stopped, or ran out of memory.
    QVariant Get(Form form, std::chrono::milliseconds limit) const;

    // Lets every job still drawing finish for at most `limit` in all, then stops the rest and
    // waits for every thread, stopped ones too: for the end of the application, before the
    // fonts go.
    static void FinishAll(std::chrono::milliseconds limit);

  private:
    // Shared with the threads, which may still be storing a form while a request waits.
    std::shared_ptr<PictureJobState> state_;
};

}  // namespace vorlan
