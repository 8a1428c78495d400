// SPDX-FileCopyrightText: 2026 Portena contributors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/beeper.h"

#include "platform/system_services.h"

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>
#include <vector>

#ifdef PORTENA_HAVE_PULSE
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#endif

namespace portena {

namespace {
using SteadyClock = std::chrono::steady_clock;

constexpr int SampleRate = 44100;
constexpr int Channels = 1;
constexpr double ToneHertz = 880.0;
constexpr int ToneMilliseconds = 150;
constexpr int FadeMilliseconds = 5;
constexpr double Loudness = 0.3;
constexpr int MillisecondsPerSecond = 1000;
// A local server answers at once; one that does not is treated as absent.
constexpr std::chrono::milliseconds ConnectLimit{1000};
// Past the tone, the sink's own latency: seconds on some virtual sinks.
constexpr std::chrono::milliseconds PlayLimit{ToneMilliseconds + 3000};

std::vector<std::int16_t> MakeTone()
{
    // At 44100 samples per second, 150 ms gives 6615 samples, and 5 ms gives a fade of 220
    // samples.
    const int samples = SampleRate * ToneMilliseconds / MillisecondsPerSecond;
    const int fade = SampleRate * FadeMilliseconds / MillisecondsPerSecond;
    std::vector<std::int16_t> tone(samples);
    for (int i = 0; i < samples; ++i) {
        // Ramps at both ends keep the speaker from clicking.
        const double envelope = std::min({1.0, double(i) / fade, double(samples - 1 - i) / fade});
        const double wave = std::sin(2.0 * std::numbers::pi * ToneHertz * i / SampleRate);
        // The peak is 0.3 of full scale, about 9830.
        tone[i] = std::int16_t(std::lround(wave * envelope * Loudness * INT16_MAX));
    }
    return tone;
}

#ifdef PORTENA_HAVE_PULSE
// The sound server's client library, loaded by the worker at the first beep
// rather than linked: linked, it and the dozen codec libraries it pulls in
// would be loaded at every start of the program, before the window shows.
struct PulseLibrary {
    // Each pointer has the type of the header's declaration, so a call through it is checked
    // against that declaration when compiled.
    decltype(&::pa_mainloop_new) pa_mainloop_new = nullptr;
    decltype(&::pa_mainloop_get_api) pa_mainloop_get_api = nullptr;
    decltype(&::pa_mainloop_prepare) pa_mainloop_prepare = nullptr;
    decltype(&::pa_mainloop_poll) pa_mainloop_poll = nullptr;
    decltype(&::pa_mainloop_dispatch) pa_mainloop_dispatch = nullptr;
    decltype(&::pa_mainloop_wakeup) pa_mainloop_wakeup = nullptr;
    decltype(&::pa_mainloop_free) pa_mainloop_free = nullptr;
    decltype(&::pa_context_new) pa_context_new = nullptr;
    decltype(&::pa_context_connect) pa_context_connect = nullptr;
    decltype(&::pa_context_get_state) pa_context_get_state = nullptr;
    decltype(&::pa_context_disconnect) pa_context_disconnect = nullptr;
    decltype(&::pa_context_unref) pa_context_unref = nullptr;
    decltype(&::pa_proplist_new) pa_proplist_new = nullptr;
    decltype(&::pa_proplist_sets) pa_proplist_sets = nullptr;
    decltype(&::pa_proplist_free) pa_proplist_free = nullptr;
    decltype(&::pa_stream_new_with_proplist) pa_stream_new_with_proplist = nullptr;
    decltype(&::pa_stream_connect_playback) pa_stream_connect_playback = nullptr;
    decltype(&::pa_stream_get_state) pa_stream_get_state = nullptr;
    decltype(&::pa_stream_write) pa_stream_write = nullptr;
    decltype(&::pa_stream_drain) pa_stream_drain = nullptr;
    decltype(&::pa_stream_disconnect) pa_stream_disconnect = nullptr;
    decltype(&::pa_stream_unref) pa_stream_unref = nullptr;
    decltype(&::pa_operation_get_state) pa_operation_get_state = nullptr;
    decltype(&::pa_operation_unref) pa_operation_unref = nullptr;

    // True only when the library opens and every pointer below is found.
    bool Load();
};

template <typename Function>
bool Resolve(void* library, const char* name, Function*& function)
{
    // The symbol is cast to the header's type; a missing one leaves the pointer null and makes
    // this return false.
    function = reinterpret_cast<Function*>(LibrarySymbol(library, name));
    return function != nullptr;
}

bool PulseLibrary::Load()
{
    constexpr const char* LibraryName = "libpulse.so.0";
    // Nothing here releases the handle, so the pointers stay in use for the rest of the program.
    void* library = LoadLibraryForever(LibraryName);
    // The chain stops at the first missing symbol, and any pointers already found are then thrown
    // away with the failed copy.
    return library && Resolve(library, "pa_mainloop_new", pa_mainloop_new)
        && Resolve(library, "pa_mainloop_get_api", pa_mainloop_get_api)
        && Resolve(library, "pa_mainloop_prepare", pa_mainloop_prepare)
        && Resolve(library, "pa_mainloop_poll", pa_mainloop_poll)
        && Resolve(library, "pa_mainloop_dispatch", pa_mainloop_dispatch)
        && Resolve(library, "pa_mainloop_wakeup", pa_mainloop_wakeup)
        && Resolve(library, "pa_mainloop_free", pa_mainloop_free)
        && Resolve(library, "pa_context_new", pa_context_new)
        && Resolve(library, "pa_context_connect", pa_context_connect)
        && Resolve(library, "pa_context_get_state", pa_context_get_state)
        && Resolve(library, "pa_context_disconnect", pa_context_disconnect)
        && Resolve(library, "pa_context_unref", pa_context_unref)
        && Resolve(library, "pa_proplist_new", pa_proplist_new)
        && Resolve(library, "pa_proplist_sets", pa_proplist_sets)
        && Resolve(library, "pa_proplist_free", pa_proplist_free)
        && Resolve(library, "pa_stream_new_with_proplist", pa_stream_new_with_proplist)
        && Resolve(library, "pa_stream_connect_playback", pa_stream_connect_playback)
        && Resolve(library, "pa_stream_get_state", pa_stream_get_state)
        && Resolve(library, "pa_stream_write", pa_stream_write)
        && Resolve(library, "pa_stream_drain", pa_stream_drain)
        && Resolve(library, "pa_stream_disconnect", pa_stream_disconnect)
        && Resolve(library, "pa_stream_unref", pa_stream_unref)
        && Resolve(library, "pa_operation_get_state", pa_operation_get_state)
        && Resolve(library, "pa_operation_unref", pa_operation_unref);
}

// Null when the library is not installed; loaded once, by the first caller.
const PulseLibrary* Pulse()
{
    // The static is set up once even with several threads; a failed load is kept as nullopt, so
    // the library is not looked for again.
    static const std::optional<PulseLibrary> library = []() -> std::optional<PulseLibrary> {
        PulseLibrary loaded;
        if (!loaded.Load())
            return std::nullopt;
        return loaded;
    }();
    return library ? &*library : nullptr;
}
#endif

// QApplication::beep talks to the display, which belongs to the GUI thread.
void RingBell()
{
    // The bell is posted to the application's thread. Without an application object nothing rings,
    // but Run still counts the beep as rung.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { QApplication::beep(); }, Qt::QueuedConnection);
}
} // namespace

// The Worker is shared by the thread that owns the Beeper and the worker thread. mutex guards
// pending, stopping, thread and loop; the counters and silent are atomic, so they can be read
// without it.
struct Beeper::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    bool pending = false;
    bool stopping = false;
    std::thread thread;
    std::atomic<bool> silent{false};
    std::atomic<int> played{0};
    std::atomic<int> rang{0};
    // The tone is made once per Beeper and written whole for each beep.
    const std::vector<std::int16_t> tone = MakeTone();

    void Run();
    bool Stopping();
    bool PlayThroughServer();

#ifdef PORTENA_HAVE_PULSE
    // Set on the worker thread before it makes the loop.
    const PulseLibrary* pulse = nullptr;
    // Made, used and freed on the worker thread; the mutex guards the
    // pointer only so that a stop can interrupt a wait.
    pa_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    bool WaitUntil(SteadyClock::time_point deadline, const std::function<bool()>& settled);
    bool Connect();
    void Disconnect();
#endif
};

bool Beeper::Worker::Stopping()
{
    std::lock_guard lock(mutex);
    return stopping;
}

void Beeper::Worker::Run()
{
    for (;;) {
        {
            std::unique_lock lock(mutex);
            // The predicate covers a Beep that notified before the wait began. Several Beeps made
            // before the worker wakes set pending only once, so they play one tone.
            wake.wait(lock, [this] { return pending || stopping; });
            // Stopping wins over a pending beep, which is then dropped.
            if (stopping)
                break;
            // pending is cleared before the tone plays, so a Beep during the tone plays it once
            // more afterwards.
            pending = false;
        }
        if (PlayThroughServer()) {
            ++played;
        } else if (!Stopping()) {
            RingBell();
            ++rang;
        }
    }
#ifdef PORTENA_HAVE_PULSE
    // The loop and context are freed on the thread that made them.
    Disconnect();
#endif
}

#ifdef PORTENA_HAVE_PULSE

// Runs the loop one step at a time until settled() holds. It returns false on a stop, at the
// deadline, or when a loop step fails; the destructor's wakeup breaks a poll so that the stop is
// seen at once.
bool Beeper::Worker::WaitUntil(SteadyClock::time_point deadline, const std::function<bool()>& settled)
{
    while (!settled()) {
        if (Stopping())
            return false;
        // The time left is worked out again on each step and passed to prepare in microseconds;
        // 3150 ms is 3150000, which fits an int.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0)
            return false;
        if (pulse->pa_mainloop_prepare(loop, int(left.count())) < 0 || pulse->pa_mainloop_poll(loop) < 0
            || pulse->pa_mainloop_dispatch(loop) < 0)
            return false;
    }
    return true;
}

bool Beeper::Worker::Connect()
{
    // A context still ready from the last beep is reused; anything else is torn down and built
    // again.
    if (context && pulse->pa_context_get_state(context) == PA_CONTEXT_READY)
        return true;
    Disconnect();
    // The library is loaded on the first connect; if it cannot be loaded the caller rings the
    // bell.
    if (!pulse && !(pulse = Pulse()))
        return false;
    {
        // The loop is set under the mutex, so the destructor finds either null or a live loop to
        // wake.
        std::lock_guard lock(mutex);
        loop = pulse->pa_mainloop_new();
    }
    if (!loop)
        return false;
    context = pulse->pa_context_new(pulse->pa_mainloop_get_api(loop), "portena");
    // Never start a sound server of our own: no server means the bell.
    if (!context || pulse->pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    // The wait settles on READY, or on a state that can no longer become ready, such as failed or
    // terminated.
    const bool settled = WaitUntil(SteadyClock::now() + ConnectLimit, [this] {
        const pa_context_state_t state = pulse->pa_context_get_state(context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    // A timeout, a stop and a failed context all return false here.
    return settled && pulse->pa_context_get_state(context) == PA_CONTEXT_READY;
}

// The context goes first because it was made on the loop's API. Calling this with nothing made
// does nothing.
void Beeper::Worker::Disconnect()
{
    if (context) {
        pulse->pa_context_disconnect(context);
        pulse->pa_context_unref(context);
        context = nullptr;
    }
    std::lock_guard lock(mutex);
    // The loop is freed under the mutex, so the destructor never wakes a loop that has been freed.
    if (loop) {
        pulse->pa_mainloop_free(loop);
        loop = nullptr;
    }
}

bool Beeper::Worker::PlayThroughServer()
{
    // A partly made connection is torn down, so the next beep starts from nothing.
    if (!Connect()) {
        Disconnect();
        return false;
    }
    // Native-endian 16-bit mono at SampleRate, matching what MakeTone produces.
    const pa_sample_spec format{PA_SAMPLE_S16NE, SampleRate, Channels};
    pa_proplist* properties = pulse->pa_proplist_new();
    pulse->pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "event");
    pa_stream* stream = pulse->pa_stream_new_with_proplist(context, "beep", &format, nullptr, properties);
    pulse->pa_proplist_free(properties);
    if (!stream) {
        Disconnect();
        return false;
    }

    // A small target buffer: with the default one of two seconds the tone
    // would wait that long before it is heard.
    const std::uint32_t toneBytes = std::uint32_t(tone.size() * sizeof(tone[0]));
    // All fields except the target length are left at the server's default.
    const std::uint32_t serverDefault = std::uint32_t(-1);
    const pa_buffer_attr buffer{serverDefault, toneBytes, serverDefault, serverDefault, serverDefault};
    // One deadline covers both the wait for the stream and the drain, so a beep takes at most
    // PlayLimit.
    const auto deadline = SteadyClock::now() + PlayLimit;
    bool handedOver = false;
    // The stream must connect, become READY and take the whole tone in one write; any failure
    // leaves handedOver false and the bell rings instead.
    if (pulse->pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) == 0
        && WaitUntil(deadline,
                     [this, stream] {
                         const pa_stream_state_t state = pulse->pa_stream_get_state(stream);
                         return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                     })
        && pulse->pa_stream_get_state(stream) == PA_STREAM_READY
        && pulse->pa_stream_write(stream, tone.data(), toneBytes, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
        // Once the server has the tone the bell would only sound twice; the
        // drain just keeps the stream open until the tone is out.
        handedOver = true;
        // A null drain operation skips the wait, and the stream is closed at once.
        if (pa_operation* drain = pulse->pa_stream_drain(stream, nullptr, nullptr)) {
            // The result is ignored: the tone already counts as played.
            WaitUntil(deadline,
                      [this, drain] { return pulse->pa_operation_get_state(drain) != PA_OPERATION_RUNNING; });
            pulse->pa_operation_unref(drain);
        }
    }
    // The stream is released on every path.
    pulse->pa_stream_disconnect(stream);
    pulse->pa_stream_unref(stream);
    // The context is kept for the next beep only when this one played and the context is still
    // ready.
    if (!handedOver || pulse->pa_context_get_state(context) != PA_CONTEXT_READY)
        Disconnect();
    return handedOver;
}

#else

// Without the sound library every beep falls back to the bell.
bool Beeper::Worker::PlayThroughServer()
{
    return false;
}

#endif

// No thread starts here; the first Beep that is not silent starts it.
Beeper::Beeper(bool silent)
    : worker_(std::make_unique<Worker>())
{
    worker_->silent = silent;
}

Beeper::~Beeper()
{
    {
        std::lock_guard lock(worker_->mutex);
        // stopping is set and the loop is woken under the same mutex that guards the loop, so the
        // loop cannot be freed between the check and the wakeup.
        worker_->stopping = true;
#ifdef PORTENA_HAVE_PULSE
        if (worker_->loop)
            worker_->pulse->pa_mainloop_wakeup(worker_->loop);
#endif
    }
    worker_->wake.notify_all();
    // The thread is not joinable if no Beep ever started it.
    if (worker_->thread.joinable())
        worker_->thread.join();
}

void Beeper::Beep()
{
    // A silent Beep returns before the lock and never starts the thread.
    if (worker_->silent)
        return;
    {
        std::lock_guard lock(worker_->mutex);
        // Once the destructor has begun, no new beep is taken or thread started.
        if (worker_->stopping)
            return;
        worker_->pending = true;
        // The worker gets a raw pointer; the Worker outlives the thread because the destructor
        // joins it before the unique_ptr frees the Worker.
        if (!worker_->thread.joinable())
            worker_->thread = std::thread([worker = worker_.get()] { worker->Run(); });
    }
    worker_->wake.notify_one();
}

void Beeper::SetSilent(bool silent)
{
    worker_->silent = silent;
}

// This is read without a lock from the atomic counter; it counts only tones the server took.
int Beeper::PlayedThroughServer() const
{
    return worker_->played;
}

// Counts bells posted, which includes those posted when there was no application to ring them.
int Beeper::RangBell() const
{
    return worker_->rang;
}

} // namespace portena
