// Selections whose clipboard picture takes a while to draw.
#pragma once

namespace vorlan {

class VorlanDoc;

// Stars of a dimension and a fact table joined by a relationship, on a grid, all selected:
// 1,500 of them take long enough that a test goes on while their picture is being drawn.
void AddStars(VorlanDoc& doc, int stars);

}  // namespace vorlan
