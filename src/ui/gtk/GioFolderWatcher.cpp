#include "ui/gtk/GioFolderWatcher.h"

#include <gio/gio.h>

#include <map>
#include <string>

#include "ui/gtk/Holders.h"
#include "ui/gtk/SignalConnection.h"

namespace qm::gtk {

namespace {

class TreeWatch final : public platform::FolderWatch {
  public:
    explicit TreeWatch(std::function<void()> changed) : changed_(std::move(changed)) {}

    // Watches `folder` and every folder below it; false when the top one can't be watched.
    bool add(GFile* folder) {
        GFree<char> path(g_file_get_path(folder));
        if (!path || monitors_.contains(path.get())) {
            return true;
        }
        if (top_.empty()) {
            top_ = path.get();
        }
        auto monitor = GObjectRef<GFileMonitor>::adopt(
            g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
        if (!monitor) {
            return false;
        }
        Monitor& entry = monitors_[path.get()];
        entry.connection = connect<void(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent)>(
            monitor.get(), "changed",
            [this](GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event) {
                onChange(file, other, event);
            });
        entry.monitor = std::move(monitor);
        addChildren(folder);
        return true;
    }

  private:
    struct Monitor {
        GObjectRef<GFileMonitor> monitor;
        SignalConnection connection;
    };

    void addChildren(GFile* folder) {
        auto children = GObjectRef<GFileEnumerator>::adopt(
            g_file_enumerate_children(folder, G_FILE_ATTRIBUTE_STANDARD_TYPE,
                                      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
        if (!children) {
            return;
        }
        for (;;) {
            GFileInfo* info = nullptr;
            GFile* child = nullptr;
            if (!g_file_enumerator_iterate(children.get(), &info, &child, nullptr, nullptr) ||
                info == nullptr) {
                break;
            }
            if (g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY) {
                add(child);
            }
        }
    }

    // Forgets the watches of a folder that went and of every folder below it, so that a folder
    // made again under the same name (`rm -rf dist && build`) is watched anew.
    void forget(GFile* gone) {
        GFree<char> path(g_file_get_path(gone));
        if (!path) {
            return;
        }
        std::string folder = path.get();
        // The folder watched at the top stays: nothing above it would see it come back.
        if (folder == top_) {
            return;
        }
        std::erase_if(monitors_, [&folder](const auto& entry) {
            return entry.first == folder || entry.first.starts_with(folder + "/");
        });
    }

    void onChange(GFile* file, GFile* other, GFileMonitorEvent event) {
        if (event == G_FILE_MONITOR_EVENT_DELETED || event == G_FILE_MONITOR_EVENT_MOVED_OUT ||
            event == G_FILE_MONITOR_EVENT_RENAMED) {
            if (file != nullptr) {
                forget(file);
            }
        }
        // A folder that appears (made, or moved in) is watched from now on.
        if (event == G_FILE_MONITOR_EVENT_CREATED || event == G_FILE_MONITOR_EVENT_MOVED_IN ||
            event == G_FILE_MONITOR_EVENT_RENAMED) {
            GFile* appeared = event == G_FILE_MONITOR_EVENT_RENAMED ? other : file;
            if (appeared != nullptr &&
                g_file_query_file_type(appeared, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr) ==
                    G_FILE_TYPE_DIRECTORY) {
                add(appeared);
            }
        }
        // Attribute changes (an editor touching a file's time) don't change what is served.
        if (event != G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED && changed_) {
            changed_();
        }
    }

    std::function<void()> changed_;
    std::string top_;
    std::map<std::string, Monitor> monitors_;
};

}  // namespace

std::unique_ptr<platform::FolderWatch> GioFolderWatcher::watch(const std::string& folder,
                                                               std::function<void()> changed) {
    auto tree = std::make_unique<TreeWatch>(std::move(changed));
    auto top = GObjectRef<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    if (!tree->add(top.get())) {
        return nullptr;
    }
    return tree;
}

}  // namespace qm::gtk
