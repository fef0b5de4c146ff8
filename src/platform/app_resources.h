#pragma once

#include <QCursor>
#include <memory>

#include "platform/draw_resources.h"

class QMenu;

namespace vorlan {

// Created once at start-up, shared by every document and view.
struct AppResources {
    QCursor ArrowCursor;
    QCursor MoveCursor;
    QCursor SizeNSCursor;
    QCursor SizeWECursor;
    QCursor SizeNWSECursor;
    QCursor SizeNESWCursor;
    QCursor ConnectCursor;
    QCursor ConnectHitCursor;
    // "Bring to Front" and "Send to Back"; owned by the resources.
    std::unique_ptr<QMenu> ItemContextMenu;
    DrawResources draw;

    AppResources();
    ~AppResources();
};

std::unique_ptr<AppResources> CreateResources();

}  // namespace vorlan
