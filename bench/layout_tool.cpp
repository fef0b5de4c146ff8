// Headless driver for the layout quality script: lays a diagram out as stars (or takes the
// positions another engine gave the same boxes) and measures the drawing.
//
//   vorlan_layout_tool IN.pmo --boxes                 tables and links, for another engine
//   vorlan_layout_tool IN.pmo [--positions POS] [--out OUT.pmo]
//                                                     one line of measures as JSON
//
// POS holds lines "id x y" (top-left corners). Such a layout is measured twice: with straight
// lines between the table centres, cut at the borders (its own drawing, the shortest there is),
// and with the orthogonal connectors the editor would draw between its tables, routed as the
// star layout routes its own ("drawn_crossings"). The star layout is measured with the
// connectors it routes, stubs included.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "layout/end_routing.h"
#include "layout/star_layout.h"
#include "model/table.h"
#include "model/vorlan_doc.h"
#include "persist/document_file.h"

namespace {

using namespace vorlan;

struct Segment {
    double x1, y1, x2, y2;
    size_t owner;
};

struct Measures {
    int64_t overlaps = 0;
    int64_t crossings = 0;
    int64_t throughTables = 0;  // pieces of connectors that run under a table
    double length = 0;
    double area = 0;
};

double Cross(double ax, double ay, double bx, double by) {
    return ax * by - ay * bx;
}

// Whether the point (px, py), known to be on the line through a, lies on the segment a.
bool Within(const Segment& a, double px, double py) {
    return std::min(a.x1, a.x2) <= px && px <= std::max(a.x1, a.x2) && std::min(a.y1, a.y2) <= py &&
           py <= std::max(a.y1, a.y2);
}

// Whether two segments share any point: they cross, one ends on the other, or they run
// along each other. Orthogonal connectors on a grid meet in all three ways, and each is as
// confusing to read as a crossing.
bool Meet(const Segment& a, const Segment& b) {
    const double d1 = Cross(a.x2 - a.x1, a.y2 - a.y1, b.x1 - a.x1, b.y1 - a.y1);
    const double d2 = Cross(a.x2 - a.x1, a.y2 - a.y1, b.x2 - a.x1, b.y2 - a.y1);
    const double d3 = Cross(b.x2 - b.x1, b.y2 - b.y1, a.x1 - b.x1, a.y1 - b.y1);
    const double d4 = Cross(b.x2 - b.x1, b.y2 - b.y1, a.x2 - b.x1, a.y2 - b.y1);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        return true;
    }
    return (d1 == 0 && Within(a, b.x1, b.y1)) || (d2 == 0 && Within(a, b.x2, b.y2)) ||
           (d3 == 0 && Within(b, a.x1, a.y1)) || (d4 == 0 && Within(b, a.x2, a.y2));
}

struct Box {
    double left, top, right, bottom;
};

// Whether the segment runs through the inside of the box (along or up to its border does not
// count): the part of it within the box shrunk by half a unit is not empty.
bool PassesThrough(const Segment& s, const Box& b) {
    const double lo[2] = {b.left + 0.5, b.top + 0.5};
    const double hi[2] = {b.right - 0.5, b.bottom - 0.5};
    const double p[2] = {s.x1, s.y1};
    const double d[2] = {s.x2 - s.x1, s.y2 - s.y1};
    double t0 = 0;
    double t1 = 1;
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (p[k] < lo[k] || p[k] > hi[k]) {
                return false;
            }
            continue;
        }
        double a = (lo[k] - p[k]) / d[k];
        double c = (hi[k] - p[k]) / d[k];
        if (a > c) {
            std::swap(a, c);
        }
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
    }
    return t0 < t1;
}

Measures Measure(const std::vector<Box>& boxes, std::vector<Segment> segments) {
    Measures m;
    std::vector<size_t> order(boxes.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return boxes[a].left < boxes[b].left; });
    for (size_t i = 0; i < order.size(); ++i) {
        const Box& a = boxes[order[i]];
        for (size_t j = i + 1; j < order.size() && boxes[order[j]].left < a.right; ++j) {
            const Box& b = boxes[order[j]];
            if (a.top < b.bottom && b.top < a.bottom) {
                ++m.overlaps;
            }
        }
    }
    double widest = 0;
    for (const Box& b : boxes) {
        widest = std::max(widest, b.right - b.left);
    }
    for (const Segment& s : segments) {
        m.length += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
        const double low = std::min(s.x1, s.x2);
        const double high = std::max(s.x1, s.x2);
        auto it = std::lower_bound(order.begin(), order.end(), low - widest,
                                   [&](size_t b, double x) { return boxes[b].left < x; });
        for (; it != order.end() && boxes[*it].left < high; ++it) {
            if (PassesThrough(s, boxes[*it])) {
                ++m.throughTables;
            }
        }
    }
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return std::min(a.x1, a.x2) < std::min(b.x1, b.x2);
    });
    // Pairs of connectors that meet, each pair once however often its two meet.
    std::set<std::pair<size_t, size_t>> met;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& a = segments[i];
        const double right = std::max(a.x1, a.x2);
        for (size_t j = i + 1; j < segments.size(); ++j) {
            const Segment& b = segments[j];
            if (std::min(b.x1, b.x2) > right) {
                break;
            }
            if (a.owner != b.owner && Meet(a, b) &&
                met.emplace(std::min(a.owner, b.owner), std::max(a.owner, b.owner)).second) {
                if (std::getenv("LAYOUT_TOOL_SHOW_CROSSINGS") != nullptr) {
                    std::fprintf(stderr,
                                 "crossing: links %zu (%g,%g)-(%g,%g) and %zu (%g,%g)-(%g,%g)\n",
                                 a.owner, a.x1, a.y1, a.x2, a.y2, b.owner, b.x1, b.y1, b.x2, b.y2);
                }
            }
        }
    }
    m.crossings = int64_t(met.size());
    if (!boxes.empty()) {
        Box all = boxes.front();
        for (const Box& b : boxes) {
            all = Box{std::min(all.left, b.left), std::min(all.top, b.top),
                      std::max(all.right, b.right), std::max(all.bottom, b.bottom)};
        }
        m.area = (all.right - all.left) * (all.bottom - all.top);
    }
    return m;
}

Point Border(Point end, int32_t side) {
    switch (side) {
        case BorderSide::Left:
            return Point{end.x + EndStub, end.y};
        case BorderSide::Right:
            return Point{end.x - EndStub, end.y};
        case BorderSide::Bottom:
            return Point{end.x, end.y - EndStub};
        default:
            return end;
    }
}

// The point where the line from the box centre toward (tx, ty) leaves the box.
void ClipToBox(const Box& b, double tx, double ty, double& x, double& y) {
    const double cx = (b.left + b.right) / 2;
    const double cy = (b.top + b.bottom) / 2;
    const double dx = tx - cx;
    const double dy = ty - cy;
    double t = 1;
    if (dx != 0) {
        t = std::min(t, ((b.right - b.left) / 2) / std::fabs(dx));
    }
    if (dy != 0) {
        t = std::min(t, ((b.bottom - b.top) / 2) / std::fabs(dy));
    }
    x = cx + dx * t;
    y = cy + dy * t;
}

// The connector as the editor draws it: stub, middle line, stub.
void AddConnector(const EndPlacement& e, size_t owner, std::vector<Segment>& segments) {
    const Point pts[] = {Border(e.fromPoint, e.fromSide), e.fromPoint, {e.midX, e.fromPoint.y},
                         {e.midX, e.toPoint.y},           e.toPoint,   Border(e.toPoint, e.toSide)};
    for (size_t k = 0; k + 1 < std::size(pts); ++k) {
        if (!(pts[k] == pts[k + 1])) {
            segments.push_back(Segment{double(pts[k].x), double(pts[k].y), double(pts[k + 1].x),
                                       double(pts[k + 1].y), owner});
        }
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: vorlan_layout_tool IN.pmo --boxes\n"
                 "       vorlan_layout_tool IN.pmo [--positions POS] [--out OUT.pmo]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    std::string positionsPath;
    std::string outPath;
    bool boxesOnly = false;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--boxes") {
            boxesOnly = true;
        } else if (arg == "--positions" && i + 1 < argc) {
            positionsPath = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outPath = argv[++i];
        } else {
            return Usage();
        }
    }
    VorlanDoc doc;
    const LoadResult loaded = LoadDocumentFile(argv[1], doc);
    if (loaded.status != LoadStatus::Ok) {
        std::fprintf(stderr, "%s: cannot be loaded %s\n", argv[1], loaded.message.c_str());
        return 1;
    }
    const ItemList tables = doc.GetTables();
    const ItemList rels = doc.GetRelationships();
    if (boxesOnly) {
        for (DiagramItem* item : tables) {
            const TableFrame f = LayoutFrame(*static_cast<Table*>(item));
            std::printf("T %d %d %d\n", item->id, TableWidth, f.height);
        }
        for (DiagramItem* item : rels) {
            const auto* r = static_cast<Relationship*>(item);
            if (r->fromTable != nullptr && r->toTable != nullptr) {
                std::printf("E %d %d\n", r->fromTable->id, r->toTable->id);
            }
        }
        return 0;
    }

    double seconds = 0;
    std::vector<Box> boxes;
    std::vector<Segment> segments;
    std::vector<Segment> drawn;  // another engine's layout with the editor's connectors
    if (positionsPath.empty()) {
        const auto start = std::chrono::steady_clock::now();
        const LayoutPlan plan = PlanStarLayout(doc, LayoutScope::WholeDiagram);
        ApplyLayoutPlan(doc, plan);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (DiagramItem* item : tables) {
            const auto* t = static_cast<Table*>(item);
            boxes.push_back(Box{double(t->x), double(t->y), double(t->x) + TableWidth,
                                double(t->y) + t->height});
        }
        for (size_t i = 0; i < rels.size(); ++i) {
            const auto* r = static_cast<Relationship*>(rels[i]);
            if (r->fromTable != nullptr && r->toTable != nullptr) {
                AddConnector(EndPlacement{r->fromPoint, r->fromSide, r->toPoint, r->toSide, r->midX,
                                          r->midY},
                             i, segments);
            }
        }
        if (!outPath.empty()) {
            const SaveResult saved = SaveDocumentFile(doc, outPath);
            if (!saved.ok) {
                std::fprintf(stderr, "%s\n", saved.message.c_str());
                return 1;
            }
        }
    } else {
        std::map<int32_t, std::pair<double, double>> where;
        std::ifstream in(positionsPath);
        int32_t id = 0;
        double x = 0;
        double y = 0;
        while (in >> id >> x >> y) {
            where[id] = {x, y};
        }
        std::map<const DiagramItem*, Box> boxOf;
        std::map<const DiagramItem*, TableFrame> frameOf;
        for (DiagramItem* item : tables) {
            const auto* t = static_cast<Table*>(item);
            const auto it = where.find(t->id);
            if (it == where.end()) {
                std::fprintf(stderr, "no position for table %d\n", t->id);
                return 1;
            }
            TableFrame f = LayoutFrame(*t);
            const Box b{it->second.first, it->second.second, it->second.first + TableWidth,
                        it->second.second + f.height};
            boxOf[item] = b;
            boxes.push_back(b);
            f.x = int32_t(std::lround(it->second.first));
            f.y = int32_t(std::lround(it->second.second));
            frameOf[item] = f;
        }
        std::vector<layout::RouteTask> tasks;
        std::vector<size_t> owners;
        for (size_t i = 0; i < rels.size(); ++i) {
            const auto* r = static_cast<Relationship*>(rels[i]);
            if (r->fromTable == nullptr || r->toTable == nullptr) {
                continue;
            }
            const Box& a = boxOf[r->fromTable];
            const Box& b = boxOf[r->toTable];
            Segment s{0, 0, 0, 0, i};
            ClipToBox(a, (b.left + b.right) / 2, (b.top + b.bottom) / 2, s.x1, s.y1);
            ClipToBox(b, (a.left + a.right) / 2, (a.top + a.bottom) / 2, s.x2, s.y2);
            segments.push_back(s);
            tasks.push_back(layout::RouteTask{frameOf[r->fromTable], frameOf[r->toTable],
                                              r->fromTable->id, r->toTable->id});
            owners.push_back(i);
        }
        const std::vector<EndPlacement> routes = layout::RouteRelationships(tasks);
        for (size_t k = 0; k < routes.size(); ++k) {
            AddConnector(routes[k], owners[k], drawn);
        }
        if (!outPath.empty()) {  // to look at the other engine's layout in the editor
            for (DiagramItem* item : tables) {
                const TableFrame& f = frameOf[item];
                item->MoveBy(f.x - item->x, f.y - item->y);
            }
            for (size_t k = 0; k < routes.size(); ++k) {
                static_cast<Relationship*>(rels[owners[k]])->SetEnds(routes[k]);
            }
            const SaveResult saved = SaveDocumentFile(doc, outPath);
            if (!saved.ok) {
                std::fprintf(stderr, "%s\n", saved.message.c_str());
                return 1;
            }
        }
    }
    const Measures m = Measure(boxes, segments);
    const Measures asDrawn = positionsPath.empty() ? m : Measure(boxes, drawn);
    std::printf(
        "{\"tables\": %zu, \"relationships\": %zu, \"overlaps\": %lld, \"crossings\": %lld, "
        "\"through_tables\": %lld, \"drawn_crossings\": %lld, \"drawn_through_tables\": %lld, "
        "\"length\": %.0f, \"area\": %.0f, \"seconds\": %.4f}\n",
        tables.size(), rels.size(), static_cast<long long>(m.overlaps),
        static_cast<long long>(m.crossings), static_cast<long long>(m.throughTables),
        static_cast<long long>(asDrawn.crossings), static_cast<long long>(asDrawn.throughTables),
        m.length, m.area, seconds);
    return 0;
}
