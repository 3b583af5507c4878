#include "platform/sound/canberra_sound.h"

#include "platform/sound/sound_wave.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <canberra.h>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#ifdef ZENDRELL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace zendrell {

namespace {

// All our sounds share one id, so that one cancel stops whichever plays.
constexpr std::uint32_t PlayId = 1;

// The playbacks libcanberra has not yet reported finished, by token. The
// library calls back on its own thread with the token as user data; a token
// (not a pointer) survives any order of callback and error return, and the
// table is never destroyed, so a late callback at exit finds it still there.
class Pending {
public:
    static Pending& instance()
    {
        static Pending* const pending = new Pending;
        return *pending;
    }

    std::uintptr_t add(std::shared_ptr<FinishWait> done)
    {
        const std::lock_guard lock(mutex_);
        const std::uintptr_t token = next_++;
        waits_.emplace(token, std::move(done));
        return token;
    }

    void finish(std::uintptr_t token)
    {
        std::shared_ptr<FinishWait> done;
        {
            const std::lock_guard lock(mutex_);
            const auto it = waits_.find(token);
            if (it == waits_.end())
                return;
            done = std::move(it->second);
            waits_.erase(it);
        }
        done->finish();
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<FinishWait>> waits_;
    std::uintptr_t next_ = 1;
};

#ifdef ZENDRELL_HAVE_ALSA
// ALSA writes every failure to open a device to stderr; a PC without a sound
// card is normal here and each play would add a screenful.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

void onFinished(ca_context*, std::uint32_t, int, void* userdata)
{
    Pending::instance().finish(reinterpret_cast<std::uintptr_t>(userdata));
}

} // namespace

void CanberraBackend::ContextDeleter::operator()(ca_context* context) const
{
    ca_context_destroy(context);
}

void CanberraBackend::ProplistDeleter::operator()(ca_proplist* props) const
{
    ca_proplist_destroy(props);
}

CanberraBackend::CanberraBackend()
{
#ifdef ZENDRELL_HAVE_ALSA
    snd_lib_error_set_handler(quietAlsa);
#endif
    ca_context* context = nullptr;
    contextError_ = ca_context_create(&context);
    if (contextError_ != CA_SUCCESS)
        return;
    context_.reset(context);
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Zendrell", CA_PROP_APPLICATION_ID,
                            "org.zendrell.Zendrell", nullptr);
}

CanberraBackend::~CanberraBackend()
{
    stop();
}

std::shared_ptr<FinishWait> CanberraBackend::play(const Proplist& props, int* error)
{
    auto done = std::make_shared<FinishWait>();
    const std::uintptr_t token = Pending::instance().add(done);
    *error = ca_context_play_full(context_.get(), PlayId, props.get(), onFinished, reinterpret_cast<void*>(token));
    if (*error != CA_SUCCESS) {
        Pending::instance().finish(token); // drops the entry; nobody waits on it
        return nullptr;
    }
    return done;
}

std::shared_ptr<FinishWait> CanberraBackend::playFile(const QString& path, int* error)
{
    ca_proplist* raw = nullptr;
    *error = ca_proplist_create(&raw);
    if (*error != CA_SUCCESS)
        return nullptr;
    const Proplist props(raw);
    // The whole path, however long: the library copies it.
    const QByteArray name = QFile::encodeName(path);
    ca_proplist_sets(raw, CA_PROP_MEDIA_FILENAME, name.constData());
    ca_proplist_sets(raw, CA_PROP_MEDIA_ROLE, "event");
    // A user's file may be large: stream it, never upload it to a sample cache.
    ca_proplist_sets(raw, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
    return play(props, error);
}

std::shared_ptr<FinishWait> CanberraBackend::playDefault(int* error)
{
    ca_proplist* raw = nullptr;
    *error = ca_proplist_create(&raw);
    if (*error != CA_SUCCESS)
        return nullptr;
    const Proplist props(raw);
    ca_proplist_sets(raw, CA_PROP_EVENT_ID, "bell");
    ca_proplist_sets(raw, CA_PROP_EVENT_DESCRIPTION, "Wave File Played");
    ca_proplist_sets(raw, CA_PROP_MEDIA_ROLE, "event");
    if (auto done = play(props, error))
        return done;
    if (*error != CA_ERROR_NOTFOUND)
        return nullptr; // no device or no driver: a tone would fail the same way
    const QString tone = toneFile();
    return tone.isEmpty() ? nullptr : playFile(tone, error);
}

QString CanberraBackend::failureText(const QString& what, int error)
{
#ifdef ZENDRELL_HAVE_ALSA
    // The library names the file ("File or data not found") when it is the
    // device that is missing: say so where ALSA knows no card at all.
    int card = -1;
    if (snd_card_next(&card) == 0 && card < 0)
        return QStringLiteral("no sound card found");
#endif
    return QStringLiteral("cannot play %1: %2").arg(what, QString::fromUtf8(ca_strerror(error)));
}

QString CanberraBackend::toneFile()
{
    if (!tone_) {
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/zendrell-tone-XXXXXX.wav"));
        if (!file->open())
            return QString();
        const QByteArray wave = toneWave(880, std::chrono::milliseconds(250));
        if (file->write(wave) != wave.size() || !file->flush())
            return QString();
        tone_ = std::move(file);
    }
    return tone_->fileName();
}

std::shared_ptr<FinishWait> CanberraBackend::start(const QString& path, QString& failure)
{
    if (!context_) {
        failure = QStringLiteral("the sound library cannot start: %1").arg(QString::fromUtf8(ca_strerror(contextError_)));
        return nullptr;
    }
    int error = CA_SUCCESS;
    auto done = path.isEmpty() ? playDefault(&error) : playFile(path, &error);
    if (!done)
        failure = failureText(path.isEmpty() ? QStringLiteral("the default sound") : path, error);
    return done;
}

void CanberraBackend::stop()
{
    if (context_)
        ca_context_cancel(context_.get(), PlayId);
}

} // namespace zendrell
