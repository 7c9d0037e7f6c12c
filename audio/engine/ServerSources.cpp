/*
 * Keeps a copy of the sound server's sources and default source, refreshed by asynchronous
 * listings. list() sends a server-info request and a source-list request. onServer stores the
 * default name, and onSource gathers snapshots into incoming_; at the end marker, publish() moves
 * them into place. listing_ names the context a listing runs on, so answers for a context dropped
 * by restart() are ignored, and again_ folds requests made meanwhile into one more listing.
 */
#include "ServerSources.h"

#include <algorithm>

namespace selvane::engine {
namespace {

SourceSnapshot snapshotOf(const pa_source_info &info)
{
    SourceSnapshot source;
    source.index = info.index;
    source.name = info.name ? info.name : "";
    source.description = info.description ? info.description : source.name;
    for (uint32_t i = 0; i < info.n_ports; ++i) {
        const pa_source_port_info *port = info.ports[i];
        source.ports.push_back({port->name ? port->name : "",
                                port->description ? port->description : ""});
        // When no port matches, activePort stays -1.
        if (port == info.active_port)
            source.activePort = static_cast<int>(i);
    }
    // This is the average over the channels divided by PA_VOLUME_NORM: channels at NORM and NORM/2
    // give 0.75, and amplified sources give more than 1.
    source.volume = static_cast<float>(pa_cvolume_avg(&info.volume)) / PA_VOLUME_NORM;
    source.channels = info.volume.channels;
    return source;
}

// What the device list shows of the sources: their names and descriptions.
bool sameDevices(const std::vector<SourceSnapshot> &a, const std::vector<SourceSnapshot> &b)
{
    // Order counts: the same sources in another order, or a different count, make a change.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const SourceSnapshot &x, const SourceSnapshot &y) {
                          return x.name == y.name && x.description == y.description;
                      });
}

} // namespace

ServerSources::ServerSources(pulse::MainLoop &loop, std::atomic<uint32_t> &changes)
    : loop_(loop), changes_(changes)
{
}

void ServerSources::list(pa_context *context)
{
    if (listing_) {
        again_ = true;
        return;
    }
    incoming_.clear();
    incomingDefault_.clear();
    // The answers come in the order asked: the default source first.
    pa_operation *server = pa_context_get_server_info(context, onServer, this);
    pa_operation *sources = pa_context_get_source_info_list(context, onSource, this);
    if (server)
        pa_operation_unref(server);
    if (sources) {
        pa_operation_unref(sources);
        // listing_ is set only when the list request went out, so a failed request leaves no
        // listing marked as under way.
        listing_ = context;
    }
}

void ServerSources::restart()
{
    listing_ = nullptr;
    again_ = false;
    listed_ = false;
}

SourceSnapshot *ServerSources::find(const std::string &name)
{
    auto found = std::find_if(sources_.begin(), sources_.end(),
                              [&](const SourceSnapshot &source) { return source.name == name; });
    return found != sources_.end() ? &*found : nullptr;
}

void ServerSources::onServer(pa_context *, const pa_server_info *info, void *self)
{
    if (info && info->default_source_name)
        static_cast<ServerSources *>(self)->incomingDefault_ = info->default_source_name;
}

void ServerSources::onSource(pa_context *context, const pa_source_info *info, int eol, void *self)
{
    auto *list = static_cast<ServerSources *>(self);
    if (context != list->listing_)
        return; // a listing of a connection given up since
    // An eol of 0 carries one source; any other eol ends the listing.
    if (eol == 0 && info) {
        list->incoming_.push_back(snapshotOf(*info));
        return;
    }
    list->listing_ = nullptr;
    if (eol > 0) // a failed listing keeps the one before it
        list->publish();
    if (list->again_) {
        list->again_ = false;
        list->list(context);
    }
}

void ServerSources::publish()
{
    // The first listing after restart() always counts as a change.
    const bool changed = !listed_ || defaultSource_ != incomingDefault_ ||
                         !sameDevices(sources_, incoming_);
    sources_ = std::move(incoming_);
    defaultSource_ = std::move(incomingDefault_);
    listed_ = true;
    ++generation_;
    if (changed)
        changes_.fetch_add(1, std::memory_order_relaxed);
    loop_.signal();
}

} // namespace selvane::engine
