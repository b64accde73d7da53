#include "platform/NativePointer.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::optional<QPointF> PointerPosition(const QWidget& widget) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const QWidget* window = widget.window();
    if (!x11 || !window || !window->windowHandle()) {
        return std::nullopt;
    }
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window->winId());
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, id), nullptr),
        &std::free);
    if (!reply || !reply->same_screen) {
        return std::nullopt;
    }
    const qreal ratio = window->devicePixelRatioF();
    const QPointF inWindow(reply->win_x / ratio, reply->win_y / ratio);
    return widget.mapFrom(window, inWindow);
}

} // namespace platform
