/*
 * Keeps a connection to an MQTT broker through libmosquitto, driven by Qt's event loop: socket
 * notifiers and a timer call the library's loop functions. start() leads over lookUp() and
 * connectTo() to watch(); the broker's acceptance arrives in onConnack(), which subscribes,
 * publishes and starts the poll timer for what the feed has due. The library's callbacks run
 * inside calls into the library, so a refusal is only noted there and acted on by afterLoop().
 * Failures of the connection meet in fail(), which tries the next address or waits longer each
 * time before looking up again.
 */
#include "mqtt_client.h"

#include "base/errno_text.h"
#include "fieldbus/mqtt_feed.h"
#include "base/product_version.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <optional>
#include <sys/socket.h>

namespace zendrell {

namespace {

// Sent to the broker on connecting. By the MQTT standard it may drop a client it has not heard
// from for one and a half times this, here 45 s.
constexpr int KeepAliveSeconds = 30;
// A connection not accepted in this time is given up and tried again.
constexpr int ConnectTimeoutMs = 10'000;
// libmosquitto's own timers (keep-alive pings) run this often.
constexpr int MiscIntervalMs = 1000;

// The local static runs the library's global set-up once per process, however many clients are
// made.
void initialiseLibrary()
{
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)done;
}

// For MOSQ_ERR_ERRNO the reason is in errno alone, so this must be called before anything else can
// change it.
QString mosquittoText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return errnoText(errno);
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

class MqttClient::Impl {
public:
    // Sets everything up but connects nothing; no hook is called before start().
    Impl(Controller& controller, const MqttOptions& options, Hooks hooks)
        : options_(options), hooks_(std::move(hooks)),
          feed_(controller, {options.node, options.writesAllowed, productVersion()})
    {
        initialiseLibrary();
        clock_.start();
        // A broker drops the older of two clients with the same identifier, so node names must
        // differ on one broker: node "press1" becomes "zendrell-press1". The `true` below asks for
        // a clean session, in which the broker keeps no subscriptions between connections.
        const QByteArray clientId = "zendrell-" + options.node.toUtf8();
        mosq_ = mosquitto_new(clientId.constData(), true, this);
        if (!mosq_)
            return; // start() says so
        mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
            static_cast<Impl*>(self)->onConnack(rc);
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
            static_cast<Impl*>(self)->onMessage(m);
        });
        // Keeps the library's latest error text, which often says more than the return code.
        // connectTo() clears it for each attempt.
        mosquitto_log_callback_set(mosq_, [](mosquitto*, void* self, int level, const char* text) {
            if (level == MOSQ_LOG_ERR)
                static_cast<Impl*>(self)->lastLibraryError_ = QString::fromUtf8(text);
        });
        const QByteArray will = feed_.stateTopic();
        // The will travels in the connect packet, so it has to be set before connecting. 7 is the
        // length of "offline"; it is retained, so that a later subscriber also learns the state.
        mosquitto_will_set(mosq_, will.constData(), 7, "offline", 1, true);
        // A password is passed on only along with a user name, and an empty one as null, which
        // means no password at all.
        if (!options.user.isEmpty()) {
            mosquitto_username_pw_set(mosq_, options.user.toUtf8().constData(),
                                      options.password.isEmpty() ? nullptr : options.password.constData());
        }

        QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { publishDue(); });
        poll_.setTimerType(Qt::PreciseTimer);
        poll_.setInterval(PollMs);
        QObject::connect(&misc_, &QTimer::timeout, &context_, [this] {
            // Sends the keep-alive pings and notices when their answers stay away; the result is
            // judged like that of any other loop call.
            if (socket_ >= 0)
                afterLoop(mosquitto_loop_misc(mosq_));
        });
        misc_.setInterval(MiscIntervalMs);
        retry_.setSingleShot(true);
        QObject::connect(&retry_, &QTimer::timeout, &context_, [this] { lookUp(); });
        connectDeadline_.setSingleShot(true);
        // Covers the whole way from the TCP connection over TLS to the broker's acceptance:
        // started in connectTo(), stopped in onConnack().
        QObject::connect(&connectDeadline_, &QTimer::timeout, &context_,
                         [this] { fail(QStringLiteral("no answer in %1 s").arg(ConnectTimeoutMs / 1000)); });
    }

    ~Impl()
    {
        // The lookup's handler uses this object, so it must not run any more.
        if (lookupId_ >= 0)
            QHostInfo::abortHostLookup(lookupId_);
        if (connected_ && mosq_) {
            // Said before going, so that the will is not needed.
            publish({feed_.stateTopic(), "offline", 1, true});
            // After a proper disconnect the broker discards the will.
            mosquitto_disconnect(mosq_);
        }
        // The notifiers go before the library is destroyed and closes the socket they watch.
        unwatch(true);
        if (mosq_)
            mosquitto_destroy(mosq_);
        if (sslContext_)
            SSL_CTX_free(sslContext_);
    }

    void start()
    {
        if (!mosq_)
            return report(QStringLiteral("MQTT: cannot start the client: %1").arg(errnoText(errno)), true);
        // A failed set-up has been reported already and starts no retry timer: the client stays
        // off.
        if (options_.tls && !setUpTls())
            return;
        lookUp();
    }

    void setPortText(const QString& text) { feed_.setPortText(text); }
    QString statusLine() const { return status_; }
    bool connected() const { return connected_; }

private:
    bool setUpTls()
    {
        sslContext_ = SSL_CTX_new(TLS_client_method());
        if (!sslContext_) {
            report(QStringLiteral("MQTT: cannot set up TLS"), true);
            return false;
        }
        SSL_CTX_set_min_proto_version(sslContext_, TLS1_2_VERSION);
        // Without a CA file, the system's own certificates decide.
        const bool loaded = options_.caFile.isEmpty()
                                ? SSL_CTX_set_default_verify_paths(sslContext_) == 1
                                : SSL_CTX_load_verify_locations(sslContext_, options_.caFile.toLocal8Bit().constData(),
                                                                nullptr) == 1;
        if (!loaded) {
            report(QStringLiteral("MQTT: cannot read the CA certificates %1").arg(options_.caFile), true);
            return false;
        }
        // The reason a certificate is refused, for the status line.
        SSL_CTX_set_app_data(sslContext_, this);
        // The callback hands back OpenSSL's verdict unchanged and only notes the reason. It
        // captures nothing, so it finds this object by way of the store, its SSL and the context's
        // app data set above.
        SSL_CTX_set_verify(sslContext_, SSL_VERIFY_PEER, [](int ok, X509_STORE_CTX* store) {
            if (!ok) {
                auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
                auto* self = ssl ? static_cast<Impl*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl))) : nullptr;
                if (self) {
                    self->verifyError_ = QStringLiteral("certificate verify failed: %1")
                                             .arg(QString::fromUtf8(X509_verify_cert_error_string(
                                                 X509_STORE_CTX_get_error(store))));
                }
            }
            return ok;
        });
        // The client connects to the address it looked up: the name the
        // certificate must carry is the one the user gave.
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(sslContext_);
        // A star must stand for a whole label: *.site.lan still matches broker.site.lan, but
        // br*.site.lan does not.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const QByteArray host = options_.host.toUtf8();
        // A host given as an address is compared with the certificate's IP entries, any other with
        // its names.
        const bool named = QHostAddress(options_.host).isNull()
                               ? X509_VERIFY_PARAM_set1_host(param, host.constData(), 0) == 1
                               : X509_VERIFY_PARAM_set1_ip_asc(param, host.constData()) == 1;
        if (!named) {
            report(QStringLiteral("MQTT: cannot check the broker's name %1").arg(options_.host), true);
            return false;
        }
        // The library is to take the context as it is set up here, without putting its own
        // defaults over it.
        mosquitto_int_option(mosq_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
        mosquitto_void_option(mosq_, MOSQ_OPT_SSL_CTX, sslContext_);
        return true;
    }

    // The name is looked up away from the scan's path; the connection is
    // then made to the address.
    void lookUp()
    {
        // An address needs no lookup and has no alternatives, so a failure goes straight to the
        // retry wait.
        const QHostAddress literal(options_.host);
        if (!literal.isNull())
            return connectTo(literal);
        lookupId_ = QHostInfo::lookupHost(options_.host, &context_, [this](const QHostInfo& info) {
            lookupId_ = -1;
            // The retry timer leads back to lookUp(), so the name is asked for again each time.
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
                return fail(info.errorString());
            // "localhost" may name ::1 first and the broker listen on
            // 127.0.0.1 alone: each address is tried in turn.
            untried_ = info.addresses();
            connectTo(untried_.takeFirst());
        });
    }

    void connectTo(const QHostAddress& address)
    {
        // Texts of an earlier attempt must not be given as the reason for this one.
        lastLibraryError_.clear();
        verifyError_.clear();
        const QByteArray text = address.toString().toLatin1();
        const int rc = mosquitto_connect_async(mosq_, text.constData(), options_.brokerPort(), KeepAliveSeconds);
        // With a socket in place an error code is not final yet; the loop calls that follow will
        // tell.
        if (rc != MOSQ_ERR_SUCCESS && mosquitto_socket(mosq_) < 0)
            return fail(reasonOf(rc));
        watch();
        // Each address gets its own time: a name with two silent addresses takes 20 s before the
        // retry wait begins.
        connectDeadline_.start(ConnectTimeoutMs);
    }

    void watch()
    {
        // The new socket may have the same number as the old one, so the old notifiers go first.
        unwatch();
        socket_ = mosquitto_socket(mosq_);
        if (socket_ < 0)
            return fail(lastLibraryError_.isEmpty() ? QStringLiteral("no connection") : lastLibraryError_);
        readable_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
        writable_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Write);
        QObject::connect(readable_.get(), &QSocketNotifier::activated, &context_, [this] {
            afterLoop(mosquitto_loop_read(mosq_, 1));
        });
        QObject::connect(writable_.get(), &QSocketNotifier::activated, &context_, [this] {
            // A connection refused shows first as a socket that can be written.
            if (!connected_) {
                int error = 0;
                socklen_t size = sizeof error;
                if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error != 0)
                    return fail(errnoText(error));
            }
            afterLoop(mosquitto_loop_write(mosq_, 1));
        });
        writable_->setEnabled(mosquitto_want_write(mosq_));
        misc_.start();
    }

    // The notifiers go once the handler that may be theirs has returned
    // (`now` from the destructor, when no handler runs).
    void unwatch(bool now = false)
    {
        // Can be called with nothing watched. Both pointers are null afterwards, which is why
        // other methods test `writable_` before using it.
        for (auto* notifier : {&readable_, &writable_}) {
            if (!*notifier)
                continue;
            (*notifier)->setEnabled(false);
            // A deferred deletion needs an event loop that still runs, which is not certain at
            // destruction.
            if (now)
                notifier->reset();
            else
                notifier->release()->deleteLater();
        }
        socket_ = -1;
        misc_.stop();
    }

    // After each call into the library: a lost connection is tried again,
    // and the socket is watched for writing only while there is something
    // to write.
    void afterLoop(int rc)
    {
        // Looked at first: a refusal may also come back as an error code or a closed socket, and
        // the broker's own words would then be lost.
        if (refused_) {
            refused_ = false;
            return fail(refusal_);
        }
        // Pending means the connection is still on its way, which is no failure.
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING) {
            return fail(reasonOf(rc));
        }
        // The library may close its socket without returning an error. The notifiers would then
        // watch a number that no longer belongs to it.
        if (mosquitto_socket(mosq_) != socket_) {
            return fail(!verifyError_.isEmpty()       ? verifyError_
                        : lastLibraryError_.isEmpty() ? QStringLiteral("connection lost")
                                                      : lastLibraryError_);
        }
        if (writable_)
            writable_->setEnabled(mosquitto_want_write(mosq_));
    }

    // Why a call into the library failed, in the most telling words there are.
    QString reasonOf(int rc) const
    {
        // From the most exact to the most general: the certificate check's reason, the library's
        // TLS text, then the text for the code.
        if (!verifyError_.isEmpty())
            return verifyError_;
        if ((rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE) && !lastLibraryError_.isEmpty())
            return lastLibraryError_;
        // `connected_` still tells the state before the failure, since fail() clears it only after
        // this text is made.
        if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN)
            return connected_ ? QStringLiteral("connection lost") : QStringLiteral("connection closed");
        return mosquittoText(rc);
    }

    void onConnack(int rc)
    {
        // fail() would disconnect and change the notifiers while the library is still in its own
        // call.
        if (rc != 0) {
            // Handled once the library call returns.
            refused_ = true;
            refusal_ = QString::fromUtf8(mosquitto_connack_string(rc));
            return;
        }
        // Set before publishDue(), which does nothing while this is false.
        connected_ = true;
        connectDeadline_.stop();
        // The next loss starts again with the shortest wait.
        retrySeconds_ = 1;
        // Replaces the retained "offline" that the will or an earlier goodbye may have left.
        publish({feed_.stateTopic(), "online", 1, true});
        // Needed on every connection, because the clean session has forgotten them.
        for (const QByteArray& topic : feed_.subscriptions())
            mosquitto_subscribe(mosq_, nullptr, topic.constData(), 1);
        feed_.connected();
        // Tried at once instead of waiting for the first tick of the poll timer.
        publishDue();
        poll_.start();
        report(QStringLiteral("MQTT: connected to %1 as %2 (%3)")
                   .arg(options_.brokerText(), QString::fromUtf8(feed_.base()),
                        options_.writesAllowed ? QStringLiteral("read and write") : QStringLiteral("read-only")),
               false);
    }

    void onMessage(const mosquitto_message* m)
    {
        const QByteArray topic(m->topic);
        // The payload has no terminating zero and may contain zeros, so its length counts. Both
        // parts are copied, as the library frees the message after the callback.
        const QByteArray payload(static_cast<const char*>(m->payload), m->payloadlen);
        const QString line = feed_.received(topic, payload);
        if (!line.isEmpty() && hooks_.log)
            hooks_.log(line);
    }

    void publish(const MqttMessage& m)
    {
        mosquitto_publish(mosq_, nullptr, m.topic.constData(), static_cast<int>(m.payload.size()), m.payload.constData(),
                          m.qos, m.retain);
    }

    // What changed goes now; what the broker cannot take yet waits, and is
    // then sent with its latest value.
    void publishDue()
    {
        // While earlier bytes wait to be written the feed is not asked, so messages do not pile up
        // inside the library.
        if (!connected_ || mosquitto_want_write(mosq_))
            return;
        for (const MqttMessage& m : feed_.due(clock_.elapsed()))
            publish(m);
        // The poll timer does not pass through afterLoop(), so the notifier is set here; otherwise
        // what is left over might wait for the next misc tick, up to a second.
        if (writable_)
            writable_->setEnabled(mosquitto_want_write(mosq_));
    }

    void fail(const QString& reason)
    {
        // Kept before it is cleared: the choice of the next address and the wording of the report
        // both depend on it.
        const bool wasConnected = connected_;
        connected_ = false;
        poll_.stop();
        connectDeadline_.stop();
        // Before the disconnect, which may close the socket the notifiers watch.
        unwatch();
        mosquitto_disconnect(mosq_);
        // Further addresses are for a broker that has not accepted yet, and a refusal counts as
        // that too. An accepted connection that breaks goes to the wait and a new lookup.
        if (!wasConnected && !untried_.isEmpty())
            return connectTo(untried_.takeFirst());
        untried_.clear();
        const int seconds = retrySeconds_;
        // Waits of 1, 2, 4 s and so on, up to MaxRetrySeconds. The report names the wait that
        // begins now, not the doubled one.
        retrySeconds_ = std::min(retrySeconds_ * 2, MaxRetrySeconds);
        retry_.start(seconds * 1000);
        // Said once per change (a new reason, or a connection lost); the
        // same failure again only updates the status line.
        report(QStringLiteral("MQTT: cannot reach %1 (%2), trying again in %3 s")
                   .arg(options_.brokerText(), reason)
                   .arg(seconds),
               true, !wasConnected && reason == lastFailure_);
        // Stored after the comparison above; set earlier, every failure would look like a
        // repetition.
        lastFailure_ = reason;
    }

    void report(const QString& line, bool problem, bool repeated = false)
    {
        // After a success the same failure counts as new and is told again.
        if (!problem)
            lastFailure_.clear();
        // Stored before the hook is called, so that a hook asking for statusLine() gets the new
        // line.
        status_ = line;
        if (hooks_.status)
            hooks_.status(line, problem, repeated);
    }

    MqttOptions options_;
    Hooks hooks_;
    MqttFeed feed_;
    // Milliseconds since construction, the time base for the feed; it does not follow changes of
    // the wall clock.
    QElapsedTimer clock_;
    mosquitto* mosq_ = nullptr;
    SSL_CTX* sslContext_ = nullptr;
    // Receiver of the timers' and notifiers' signals and of the lookup's result; its end cuts
    // those connections.
    QObject context_;
    QTimer poll_;
    QTimer misc_;
    QTimer retry_;
    QTimer connectDeadline_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    // -1 while no connection is watched; the misc timer then leaves the library alone.
    int socket_ = -1;
    int lookupId_ = -1;
    int retrySeconds_ = 1;
    bool connected_ = false;
    // Carries a refusal, with its text in `refusal_`, from onConnack() to the afterLoop() of the
    // same library call.
    bool refused_ = false;
    QString refusal_;
    QString lastLibraryError_;
    QString verifyError_;
    // Addresses of the last lookup still to be tried; emptied before each retry wait.
    QList<QHostAddress> untried_;
    QString lastFailure_;
    QString status_;
};

MqttClient::MqttClient(Controller& controller, const MqttOptions& options, Hooks hooks)
    : impl_(std::make_unique<Impl>(controller, options, std::move(hooks)))
{
}

// Defined here, where Impl is complete, as unique_ptr needs the whole type to delete it.
MqttClient::~MqttClient() = default;

void MqttClient::start() { impl_->start(); }
void MqttClient::setPortText(const QString& text) { impl_->setPortText(text); }
QString MqttClient::statusLine() const { return impl_->statusLine(); }
bool MqttClient::connected() const { return impl_->connected(); }

} // namespace zendrell
