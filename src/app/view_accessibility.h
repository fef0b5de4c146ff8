#pragma once

#include <functional>

class QAccessibleEvent;

namespace vorlan {

class VorlanView;

// Lets assistive technology see the canvases: each view reports the items of its document as
// its children (named, with their kind, where they are, and whether they are selected), the
// first selected item as the one in focus. Installed once for the application.
void InstallViewAccessibility();

// Tells assistive technology when the view's selection changes (which item has the focus, and
// which items became selected or not).
void ReportViewSelection(VorlanView* view);

// Where the events go: to assistive technology, when some is listening; tests take them
// instead. An empty sink restores the default.
using AccessibilityEventSink = std::function<void(QAccessibleEvent* event)>;
void SetAccessibilityEventSink(AccessibilityEventSink sink);

}  // namespace vorlan
