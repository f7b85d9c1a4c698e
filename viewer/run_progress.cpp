#include "viewer/run_progress.h"

#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

#include <mutex>

#include "core/run_progress.h"
#include "viewer/viewer_session.h"

namespace {

struct progress_binding {
    std::mutex lock;
    viewer_session* session = nullptr;
    QPointer<QProgressBar> bar;
    QTimer* poll = nullptr;  // reads the readers' offset in the window's thread
};

// How often the bar looks at the readers' offset: often enough to move smoothly, rare
// enough to cost nothing (the offset itself moves once per buffer or block read).
constexpr int POLL_MS = 100;

progress_binding& binding()
{
    static progress_binding b;
    return b;
}

void post_value(QProgressBar* bar, int value)
{
    QMetaObject::invokeMethod(bar, [bar, value] { bar->setValue(value); }, Qt::QueuedConnection);
}

}  // namespace

void progress_attach(viewer_session* session, QProgressBar* bar)
{
    {
        std::lock_guard<std::mutex> hold(binding().lock);
        binding().session = session;
        binding().bar = bar;
    }
    progress_dump_read(0);
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [session] {
        int64_t bytes = progress_dump_bytes();
        if (bytes > 0) viewer_progress(session->opt, bytes);
    });
    poll->start(POLL_MS);
    binding().poll = poll;
}

void progress_detach()
{
    delete binding().poll;
    binding().poll = nullptr;
    std::lock_guard<std::mutex> hold(binding().lock);
    binding().session = nullptr;
    binding().bar = nullptr;
}

int viewer_progress(option* opt, int64_t bytes_read)
{
    std::lock_guard<std::mutex> hold(binding().lock);
    viewer_session* s = binding().session;
    if (s == nullptr) return 0;
    int p = 0;
    if (opt->out->dump_size > 0 && bytes_read > 0) {
        p = static_cast<int>(std::min<int64_t>(100, bytes_read * 100 / opt->out->dump_size));
    }
    if ((p > opt->out->progress_percent || opt->out->progress_percent == 0) && binding().bar != nullptr) {
        post_value(binding().bar, p);
    }
    opt->out->progress_percent = p;
    return s->stop_requested.load() ? 1 : 0;
}
