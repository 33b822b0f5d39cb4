#include "shell/gtk/background_work.hpp"

#include <gio/gio.h>

#include <memory>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {
namespace {

struct Job {
  std::function<void()> work;
  std::function<void()> done;
};

}  // namespace

void run_in_background(std::function<void()> work, std::function<void()> done) {
  auto job = std::make_unique<Job>(Job{std::move(work), std::move(done)});
  // The task reports back to the main context of the thread that made it: the main loop's.
  auto task = GObjectPtr<GTask>::adopt(g_task_new(
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        auto* finished = static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
        finished->done();
      },
      nullptr));
  g_task_set_task_data(task.get(), job.release(),
                       [](gpointer data) { std::unique_ptr<Job> freed(static_cast<Job*>(data)); });
  g_task_run_in_thread(task.get(), [](GTask* running, gpointer, gpointer data, GCancellable*) {
    static_cast<Job*>(data)->work();
    g_task_return_boolean(running, TRUE);
  });
}

}  // namespace lumera::gtk
