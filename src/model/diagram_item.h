#pragma once

#include <cstdint>

#include "model/geometry.h"
#include "model/interfaces.h"

namespace vorlan {

class VorlanDoc;

// Type codes, written to files and to the clipboard. 1 and 2 belong to abstract kinds.
inline constexpr int32_t kItemCode = 1;
inline constexpr int32_t kTableCode = 2;
inline constexpr int32_t kDimensionCode = 3;
inline constexpr int32_t kFactCode = 4;
inline constexpr int32_t kRelationshipCode = 5;
inline constexpr int32_t kLabelCode = 6;

inline bool IsTableCode(int32_t code) {
    return code == kTableCode || code == kDimensionCode || code == kFactCode;
}

// The counters of the thread that makes the items: start at 0 with it and are never reset. The
// user's documents all live on the program's main thread; a worker that builds a document only
// to draw it (the clipboard picture) counts on its own and races with no one.
struct Counters {
    static inline thread_local int32_t NextItemId = 0;
    static inline thread_local int32_t AttributeCounter = 0;
    static inline thread_local int32_t DimensionCounter = 0;
    static inline thread_local int32_t FactCounter = 0;
    static inline thread_local int32_t LabelCounter = 0;
};

// Puts every counter back as it was when it goes out of scope: for a document built only to
// be looked at, whose items must use up neither identities nor default names.
class CountersKept {
  public:
    CountersKept() = default;
    CountersKept(const CountersKept&) = delete;
    CountersKept& operator=(const CountersKept&) = delete;
    ~CountersKept() {
        Counters::NextItemId = nextItemId_;
        Counters::AttributeCounter = attribute_;
        Counters::DimensionCounter = dimension_;
        Counters::FactCounter = fact_;
        Counters::LabelCounter = label_;
    }

  private:
    int32_t nextItemId_ = Counters::NextItemId;
    int32_t attribute_ = Counters::AttributeCounter;
    int32_t dimension_ = Counters::DimensionCounter;
    int32_t fact_ = Counters::FactCounter;
    int32_t label_ = Counters::LabelCounter;
};

// Raises a counter by 1; a counter at its limit wraps as a 32-bit integer would instead of
// overflowing (only a file full of identities near the limit gets there).
inline int32_t RaiseCounter(int32_t& counter) {
    counter = WrapAdd(counter, 1);
    return counter;
}

// Keeps NextItemId above an identity taken from stored data.
inline void RaiseNextItemId(int32_t id) {
    if (id < INT32_MAX && Counters::NextItemId <= id) {
        Counters::NextItemId = id + 1;
    }
}

// Selects the constructors for items whose record is read next: they take an identity and
// advance the counters like any new item, but leave the texts that the record replaces empty.
struct FromRecord {};

// The base of everything that stands on the canvas.
class DiagramItem {
  public:
    DiagramItem();
    DiagramItem(const DiagramItem&) = delete;
    DiagramItem& operator=(const DiagramItem&) = delete;

    // The virtual operations, in their fixed order.
    virtual ~DiagramItem();
    virtual void Serialize(Archive& archive);
    virtual void ResolveLinks();
    virtual void SelectIfInside(const Rect& rect) = 0;
    virtual void MoveBy(int32_t dx, int32_t dy) = 0;
    virtual bool HitTest(Point point) const = 0;
    virtual void AddToBounds(Rect& rect) const = 0;
    virtual void DrawUnderlay(ItemPainter& painter) const = 0;
    virtual void DrawItem(ItemPainter& painter) const = 0;
    virtual void DrawExport(ItemPainter& painter, Rect& bounds, bool linesPass) const = 0;
    virtual int32_t ClipboardSize() const;
    virtual void WriteClipboard(ClipBlock& block) const;
    virtual void ReadClipboard(ClipBlock& block);
    virtual void ResolvePastedLinks(const PasteLookup& transfer);
    virtual int32_t TypeCode() const;

    // Sets the owner's modified flag; does nothing while the item is in no document.
    void MarkModified();
    // Puts a new table or label on a free spot of the visible canvas.
    void PlaceInView(const ViewPlacement& view);

    bool IsTable() const { return IsTableCode(TypeCode()); }
    // The document's stable name for the item; 0 until a document first takes it.
    uint64_t Handle() const { return handle_; }

    int32_t x = 100;
    int32_t y = 10;
    // Set by the document when it adds the item; never changed afterwards.
    VorlanDoc* owner = nullptr;
    // Should not change while the item is in a document: finds by the new identity miss it
    // until the document's index notices the change.
    int32_t id;
    bool selected = false;
    bool marked = false;

  private:
    friend class VorlanDoc;
    // Position key kept by the owning document: increases from the front to the back.
    int64_t listKey_ = 0;
    // The identity the document indexed the item under, so that the index can always let go
    // of the item even if its identity was changed in place.
    int32_t indexedId_ = 0;
    uint64_t handle_ = 0;
    const VorlanDoc* handleDoc_ = nullptr;
};

// Bounds that hold nothing yet: AddToBounds widens them to the first item it is given.
inline constexpr Rect kNoBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

// The bounds of one item (kNoBounds when it has none).
Rect BoundsOf(const DiagramItem& item);

}  // namespace vorlan
