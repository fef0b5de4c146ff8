#include "export_test_support.h"

#include <array>
#include <cstdio>
#include <memory>

#include "model/relationship.h"
#include "model/table.h"
#include "model/text_label.h"

namespace vorlan {

Fixture::Fixture() {
    auto d = std::make_unique<DimensionTable>();
    d->name = "Customer";
    d->x = 20;
    d->y = 30;
    d->AddAttributeNamed("CustomerKey");
    d->AddAttributeNamed("Name");
    d->primaryKey = d->FindAttribute("CustomerKey");
    // Heights as a first painting stores them, so that the ends sit on the bodies.
    d->headerHeight = 18;
    d->height = 18 + 2 * 12 + 6;
    dim = doc.Add(std::move(d));
    auto f = std::make_unique<FactTable>();
    f->name = "Sales";
    f->x = 300;
    f->y = 30;
    f->AddAttributeNamed("Amount");
    f->headerHeight = 18;
    f->height = 18 + 2 * 12 + 6;
    fact = doc.Add(std::move(f));
    rel = CreateRelationship(doc, *dim, *fact, RelationshipKind::OneToMany);
    auto l = std::make_unique<TextLabel>();
    l->text = "Sales star";
    l->x = 20;
    l->y = 200;
    label = doc.Add(std::move(l));
}

std::string RunShell(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) {
        out.append(buf.data(), n);
    }
    status = pclose(pipe);
    return out;
}

}  // namespace vorlan
