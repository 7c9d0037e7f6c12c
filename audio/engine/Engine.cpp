/*
 * Answers the device and input calls from the connection's latest listing. refreshDevices is the
 * common first step: it keeps the connection going, clears every device's flags when the server is
 * unreachable, and pulls a listing into the table only when the connection reports a newer one
 * than listingSeen_. Input calls go through openSource, which looks up the open device's server
 * name in that listing each time. A device opened earlier can therefore fail later if its source
 * has vanished.
 */
#include "Engine.h"

#include "LastError.h"
#include "SourceInputs.h"

namespace selvane::engine {

Engine::~Engine() { closeChannel(); }

bool Engine::serverAvailable()
{
    std::string words;
    // The connection's error code and the server's words go to fail, which sets the calling
    // thread's error and returns false.
    if (EngineError error = connection_.availability(words))
        return fail(error, words, false);
    return true;
}

bool Engine::refreshDevices()
{
    connection_.keepConnected();
    // The table keeps its entries and numbers; only the available and default flags are cleared on
    // all of them.
    if (!serverAvailable()) {
        devices_.markAllUnavailable();
        return false;
    }
    std::vector<SourceSnapshot> sources;
    std::string defaultSource;
    // The table changes only when newerSources returns true, so repeated calls while nothing
    // changed on the server leave it untouched.
    if (connection_.newerSources(listingSeen_, sources, defaultSource))
        devices_.update(std::move(sources), defaultSource);
    return true;
}

int Engine::getDeviceInfo(uint32_t device, DeviceInfo *info)
{
    if (!info)
        return fail(ENGINE_ERROR_PARAMETER, 0);
    if (!refreshDevices())
        return 0;
    const DeviceTable::Device *known = devices_.device(device);
    // Only numbers past the end fail here. A source that went away still succeeds, but without
    // ENGINE_DEVICE_ENABLED.
    if (!known)
        return fail(ENGINE_ERROR_DEVICE, 0);
    info->name = known->description;
    info->driver = known->name;
    // Example: an available default source gives ENABLED | DEFAULT = 0x3; a vanished one gives 0.
    info->flags = (known->available ? ENGINE_DEVICE_ENABLED : 0u) |
                  (known->isDefault ? ENGINE_DEVICE_DEFAULT : 0u);
    return succeed(1);
}

int Engine::freeDevice()
{
    closeChannel();
    // Succeeds even when nothing was open, because closeChannel and reset are harmless on empty
    // state.
    openSource_.reset();
    return succeed(1);
}

int Engine::initDevice(int device)
{
    if (openSource_)
        return fail(ENGINE_ERROR_ALREADY, 0);
    // Negative numbers are rejected before the cast to uint32_t, which would otherwise wrap them
    // into huge indexes.
    if (device < 0)
        return fail(ENGINE_ERROR_DEVICE, 0);
    if (!refreshDevices())
        return 0;
    const DeviceTable::Device *known = devices_.device(static_cast<uint32_t>(device));
    if (!known || !known->available)
        return fail(ENGINE_ERROR_DEVICE, 0);
    // Only the server name is kept. Input and recording calls find the source by that name, not by
    // its number.
    openSource_ = known->name;
    return succeed(1);
}

std::optional<SourceSnapshot> Engine::openSource()
{
    if (!openSource_)
        return fail(ENGINE_ERROR_NOT_OPEN, std::nullopt);
    if (!serverAvailable())
        return std::nullopt;
    // A source that left the listing after initDevice yields ENGINE_ERROR_DEVICE here.
    std::optional<SourceSnapshot> listed = connection_.source(*openSource_);
    if (!listed)
        return fail(ENGINE_ERROR_DEVICE, std::nullopt);
    return listed;
}

const char *Engine::inputName(int input)
{
    const std::optional<SourceSnapshot> source = openSource();
    if (!source)
        return nullptr;
    if (input < 0 || static_cast<size_t>(input) >= source->ports.size())
        return fail<const char *>(ENGINE_ERROR_PARAMETER, nullptr);
    const SourceSnapshot::Port &port = source->ports[input];
    // A port without a description is named by its server name. Interning keeps the returned
    // pointer valid after the port list changes.
    return succeed(inputNames_.intern(port.description.empty() ? port.name : port.description));
}

uint32_t Engine::getInput(int input, float *volume)
{
    const std::optional<SourceSnapshot> source = openSource();
    if (!source)
        return ENGINE_INPUT_FAILED;
    const std::optional<InputState> state = inputState(*source, input);
    // When inputState finds no state for the input, that counts as a bad parameter, and the caller
    // gets ENGINE_INPUT_FAILED.
    if (!state)
        return fail(ENGINE_ERROR_PARAMETER, ENGINE_INPUT_FAILED);
    // A null volume pointer is allowed; only the flags are returned then.
    if (volume)
        *volume = state->volume;
    return succeed(state->flags);
}

int Engine::setInput(int input, uint32_t flags, float volume)
{
    const std::optional<SourceSnapshot> source = openSource();
    if (!source)
        return 0;
    // The whole change is planned before anything is sent, so an invalid request sends nothing to
    // the server.
    const InputChange change = planInputChange(*source, input, flags, volume);
    if (change.error != ENGINE_OK)
        return fail(change.error, 0);
    // The port switch is sent before the volume. If the switch fails, the volume is never sent.
    if (change.activatePort)
        if (EngineError error = connection_.setActivePort(source->name, *change.activatePort))
            return fail(error, 0);
    if (change.volume)
        if (EngineError error = connection_.setVolume(source->name, *change.volume))
            return fail(error, 0);
    return succeed(1);
}

uint32_t Engine::deviceChanges()
{
    // Keeping the connection up before reading the count lets this frequent call also start a
    // reconnect attempt.
    connection_.keepConnected();
    return succeed(connection_.deviceChanges());
}

} // namespace selvane::engine
