// Reading and writing the whole document.
#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"
#include "model/vorlan_doc.h"

namespace vorlan {

inline constexpr const char* kDocumentHeader = "Vorlan Document v1.00";

namespace {

std::unique_ptr<DiagramItem> MakeItem(int32_t code) {
    switch (code) {
        case kDimensionCode:
            return std::make_unique<DimensionTable>();
        case kFactCode:
            return std::make_unique<FactTable>();
        case kRelationshipCode:
            return std::make_unique<Relationship>();
        case kLabelCode:
            return std::make_unique<TextLabel>();
        default:
            return nullptr;
    }
}

}  // namespace

void VorlanDoc::Serialize(Archive& archive) {
    if (archive.IsStoring()) {
        WriteLine(archive, kDocumentHeader);
        archive.WriteInt32(static_cast<int32_t>(items_.size()));
        for (const auto& item : items_) {
            item->Serialize(archive);
        }
        return;
    }
    if (ReadLine(archive) == kDocumentHeader) {
        const int32_t count = archive.ReadInt32();
        for (int32_t i = 0; i < count && !archive.Failed(); ++i) {
            const int32_t code = archive.ReadInt32();
            if (archive.Failed()) {
                break;
            }
            std::unique_ptr<DiagramItem> item = MakeItem(code);
            if (!item) {
                continue;  // unknown kinds still count as a record
            }
            item->Serialize(archive);
            if (archive.Failed()) {
                break;
            }
            AddItem(std::move(item));
        }
    }
    if (archive.Failed()) {
        return;
    }
    for (DiagramItem* item : GetItems()) {
        item->ResolveLinks();
    }
}

}  // namespace vorlan
