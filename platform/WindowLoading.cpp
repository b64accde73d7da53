/*
 * Keeps the loading state as a dynamic property of the top-level window, where a control finds it
 * through window(); an unset property reads as false.
 */
#include "platform/WindowLoading.h"

#include <QVariant>
#include <QWidget>

namespace platform {

namespace {
constexpr char kLoadingProperty[] = "tintavoWindowLoading";
} // namespace

bool WindowLoading(const QWidget& control) {
    const QWidget* window = control.window();
    return window && window->property(kLoadingProperty).toBool();
}

void SetWindowLoading(QWidget& window, bool loading) {
    window.setProperty(kLoadingProperty, loading);
}

} // namespace platform
