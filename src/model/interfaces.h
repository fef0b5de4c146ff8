#pragma once

// The small interfaces through which the model reaches drawing, files, the clipboard, the view
// and the user, without depending on any of the layers that implement them.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/geometry.h"

namespace vorlan {

class DiagramItem;
class DimensionTable;
class FactTable;
class Relationship;
class TextLabel;
class VorlanDoc;

// The document stream. Reads past the end set Failed() and yield 0; a line read at the end
// yields the bytes read so far.
class Archive {
  public:
    virtual ~Archive() = default;
    virtual bool IsStoring() const = 0;
    virtual void WriteInt32(int32_t value) = 0;
    virtual void WriteBytes(std::string_view bytes) = 0;
    virtual int32_t ReadInt32() = 0;
    virtual std::string ReadRawLine() = 0;
    virtual bool Failed() const = 0;
    // Bytes not yet read; lets loaders refuse counts the rest of the file cannot hold.
    virtual int64_t Remaining() const = 0;
};

// Writes text and one LF when storing; does nothing when loading.
void WriteLine(Archive& archive, std::string_view text);
// Reads one line when loading; yields an empty text without touching a storing stream.
std::string ReadLine(Archive& archive);
// What a file's record line for the text reads back as: its first line, without the CR of a
// CR LF, and without one more CR that the line itself ends in.
std::string RecordLineReadBack(std::string_view text);

// The clipboard block cursor that items write their records into and read them from.
class ClipBlock {
  public:
    virtual ~ClipBlock() = default;
    virtual void WriteInt(int32_t value) = 0;
    virtual void WriteString(std::string_view text) = 0;
    virtual int32_t ReadInt() = 0;
    virtual std::string ReadString() = 0;
    // Set once a read ran past the end of the block; later reads yield 0 and "".
    virtual bool Failed() const = 0;

    void WriteBool(bool b) { WriteInt(b ? 1 : 0); }
    bool ReadBool() { return ReadInt() == 1; }
};

// The items of one paste, found by the identities they had when they were copied.
class PasteLookup {
  public:
    virtual ~PasteLookup() = default;
    virtual DiagramItem* FindPasted(int32_t id) const = 0;
};

// The drawing side: renderers implement this; items dispatch to it by their kind.
class ItemPainter {
  public:
    virtual ~ItemPainter() = default;
    virtual void DrawUnderlay(const Relationship& relationship) = 0;
    virtual void DrawItem(const DimensionTable& table) = 0;
    virtual void DrawItem(const FactTable& table) = 0;
    virtual void DrawItem(const TextLabel& label) = 0;
    virtual void DrawExport(const Relationship& relationship, Rect& bounds, bool linesPass) = 0;
    virtual void DrawExport(const DimensionTable& table, Rect& bounds, bool linesPass) = 0;
    virtual void DrawExport(const FactTable& table, Rect& bounds, bool linesPass) = 0;
    virtual void DrawExport(const TextLabel& label, Rect& bounds, bool linesPass) = 0;
};

// What placement of a new table or label needs of a view.
class ViewPlacement {
  public:
    virtual ~ViewPlacement() = default;
    virtual VorlanDoc* PlacementDocument() const = 0;
    // The client rectangle (0, 0, width, height) moved into canvas coordinates.
    virtual Rect VisibleCanvasRect() const = 0;
};

// The question asked before two dimension tables are joined.
enum class PromptAnswer : int32_t { OneToMany = 0, ManyToMany = 1, Cancel = 2 };

class RelationshipPrompt {
  public:
    virtual ~RelationshipPrompt() = default;
    virtual PromptAnswer AskNewRelationship(const DimensionTable& source,
                                            const DimensionTable& target) = 0;
};

}  // namespace vorlan
