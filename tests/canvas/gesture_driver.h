#pragma once

// Drives the view's mouse handlers with QTest events at canvas points.

#include <QApplication>
#include <QTest>

#include "gesture_fixture.h"

namespace vorlan::testing {

class GestureDriver {
  public:
    explicit GestureDriver(VorlanView& view) : view_(view) {}

    QPoint Client(Point p) const { return view_.ToClient(p); }
    void Press(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(&view_, button, mods, Client(p));
    }
    // With a button held this is a drag step; without one a hover.
    void Move(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        if (QTestPrivate::qtestMouseButtons == Qt::NoButton) {
            // QTest would only move the system cursor for a hover, so send the move itself.
            const QPoint client = Client(p);
            QMouseEvent move(QEvent::MouseMove, QPointF(client), QPointF(view_.mapToGlobal(client)),
                             Qt::NoButton, Qt::NoButton, mods);
            QApplication::sendEvent(&view_, &move);
            return;
        }
        QTest::mouseMove(&view_, Client(p));
    }
    void Release(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseRelease(&view_, button, mods, Client(p));
    }
    // A press, a move to every point given, and a release at the last one.
    void Drag(Point from, std::initializer_list<Point> through,
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
        Press(from, mods);
        Point last = from;
        for (Point p : through) {
            Move(p, mods);
            last = p;
        }
        Release(last, mods);
    }
    // What the platform delivers for a double click: press, release, double click, release.
    void DoubleClick(Point p) {
        Press(p);
        Release(p);
        QTest::mouseDClick(&view_, Qt::LeftButton, Qt::NoModifier, Client(p));
        Release(p);
    }

  private:
    VorlanView& view_;
};

}  // namespace vorlan::testing
