#pragma once
// Work that would hold up the window runs on a worker thread. Meanwhile the
// button that started it reads a busy caption and cannot be pressed again,
// and the window goes on answering; the result is handed over on the
// window's thread, where the button gets its caption back first. When the
// context goes first (its page closed), the result is dropped unseen; the
// program waits for work still running when it ends.
#include "framework/enablealong.h"

#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>
#include <functional>
#include <memory>

namespace lanqi {

template <typename Result>
void runBusy(QPushButton *button, const QString &busyCaption, QObject *context, std::function<Result()> work,
             std::function<void(const Result &)> done)
{
    QPointer<QPushButton> busy(button);
    const QString caption = button ? button->text() : QString();
    if (button) {
        button->setText(busyCaption);
        button->setEnabled(false);
        button->setProperty(BusyProperty, true);
    }
    auto promise = std::make_shared<QPromise<Result>>();
    auto *watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, busy, caption, done] {
        if (busy) {
            busy->setText(caption);
            busy->setEnabled(true);
            busy->setProperty(BusyProperty, false);
        }
        const Result result = watcher->result();
        watcher->deleteLater();
        done(result);
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

} // namespace lanqi
