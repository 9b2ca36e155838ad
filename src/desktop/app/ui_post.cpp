/*
 * Queues closures on receiver_ so that they run in its thread's event loop; post_later first
 * posts, then starts a single-shot timer there.
 */
#include "app/ui_post.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

namespace quendrel {

void UiPost::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&receiver_, std::move(work), Qt::QueuedConnection);
}

void UiPost::post_later(int delay_ms, std::function<void()> work) {
    post([this, delay_ms, work = std::move(work)] { QTimer::singleShot(delay_ms, &receiver_, work); });
}

void UiPost::quit_event_loop() {
    post([] { QCoreApplication::quit(); });
}

}  // namespace quendrel
