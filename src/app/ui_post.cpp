/*
 * Posts work to the UI thread as queued calls on one atomic receiver object; while no receiver is
 * set, posted work is dropped.
 */
#include "app/ui_post.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <atomic>

namespace quendrel {
namespace {
std::atomic<QObject*> post_receiver{nullptr};
}

void set_ui_post_receiver(QObject* receiver) { post_receiver.store(receiver); }

void post_to_ui(std::function<void()> work) {
    QObject* receiver = post_receiver.load();
    if (!receiver) return;
    QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

void post_to_ui_later(int delay_ms, std::function<void()> work) {
    // The timer is started on the UI thread inside a first post, and the receiver is read again
    // there, so a receiver cleared in between drops the work.
    post_to_ui([delay_ms, work = std::move(work)] {
        QObject* receiver = post_receiver.load();
        if (receiver) QTimer::singleShot(delay_ms, receiver, work);
    });
}

void quit_event_loop() {
    post_to_ui([] { QCoreApplication::quit(); });
}

}  // namespace quendrel
