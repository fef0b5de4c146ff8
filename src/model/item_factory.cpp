/*
 * Maps a type code to an empty object of the matching class. The loading branch of
 * DiagramItem::Serialize starts at the identity, so the code has to be read from the archive
 * beforehand.
 */
#include "model/item_factory.h"

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"

namespace vorlan {

std::unique_ptr<DiagramItem> MakeItemOfType(int32_t code) {
    switch (code) {
        case kDimensionCode:
            return std::make_unique<DimensionTable>(FromRecord());
        case kFactCode:
            return std::make_unique<FactTable>(FromRecord());
        case kRelationshipCode:
            return std::make_unique<Relationship>();
        case kLabelCode:
            return std::make_unique<TextLabel>(FromRecord());
        default:
            return nullptr;
    }
}

}  // namespace vorlan
