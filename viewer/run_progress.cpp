#include "viewer/run_progress.h"

#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>

#include <mutex>

#include "viewer/viewer_session.h"

namespace {

struct progress_binding {
    std::mutex lock;
    viewer_session* session = nullptr;
    QPointer<QProgressBar> bar;
};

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
    std::lock_guard<std::mutex> hold(binding().lock);
    binding().session = session;
    binding().bar = bar;
}

void progress_detach()
{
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
    if (opt->dump_size > 0 && bytes_read > 0) {
        p = static_cast<int>(std::min<int64_t>(100, bytes_read * 100 / opt->dump_size));
    }
    if ((p > opt->progress_percent || opt->progress_percent == 0) && binding().bar != nullptr) {
        post_value(binding().bar, p);
    }
    opt->progress_percent = p;
    return s->stop_requested.load() ? 1 : 0;
}
