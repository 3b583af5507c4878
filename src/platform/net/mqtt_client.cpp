#include "mqtt_client.h"

#include "base/errno_text.h"
#include "fieldbus/mqtt_feed.h"
#include "base/product_version.h"
#include "host/port_status.h"
#include "platform/net/mqtt_broker_relay.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <linux/sockios.h>
#include <mosquitto.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <optional>
#include <set>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace zendrell {

namespace {

constexpr int KeepAliveSeconds = 30;
// A connection not accepted in this time is given up and tried again.
constexpr int ConnectTimeoutMs = 10'000;
// libmosquitto's own timers (keep-alive pings) run this often.
constexpr int MiscIntervalMs = 1000;

// What a broker may send. libmosquitto takes any packet up to the
// protocol's 256 MiB into memory, and keeps QoS 2 messages that are never
// released: the client checks instead, with the library reading through a
// BrokerRelay a chunk at a time. The largest packet it takes (the writes are
// a few bytes; TLS reads ahead a record of 16 KiB), and more before the
// connection is accepted (the handshake's certificates).
constexpr std::uint64_t MaxPacketBytes = 64 * 1024;
constexpr std::uint64_t MaxHandshakeBytes = 256 * 1024;
// A message payload longer than this is refused before it is copied.
constexpr int MaxPayloadBytes = 256;
// QoS 1 messages sent and not yet acknowledged: past this nothing more is
// published until the broker acknowledges (the latest values go then).
constexpr std::size_t MaxUnacknowledged = 200;
// A broker that takes nothing of what waits for it for this long is left.
constexpr int StuckMs = 10'000;

void initialiseLibrary()
{
    static const bool done = [] {
        mosquitto_lib_init();
        return true;
    }();
    (void)done;
}

QString mosquittoText(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return errnoText(errno);
    return QString::fromUtf8(mosquitto_strerror(rc));
}

} // namespace

class MqttClient::Impl {
public:
    Impl(Controller& controller, const MqttOptions& options, Hooks hooks)
        : options_(options), hooks_(std::move(hooks)),
          feed_(controller, {options.node, options.writesAllowed, productVersion()})
    {
        initialiseLibrary();
        clock_.start();
        makeClient();

        QObject::connect(&poll_, &QTimer::timeout, &context_, [this] { publishDue(); });
        poll_.setTimerType(Qt::PreciseTimer);
        poll_.setInterval(PollMs);
        QObject::connect(&misc_, &QTimer::timeout, &context_, [this] {
            if (socket_ >= 0)
                afterLoop(mosquitto_loop_misc(mosq_));
        });
        misc_.setInterval(MiscIntervalMs);
        retry_.setSingleShot(true);
        QObject::connect(&retry_, &QTimer::timeout, &context_, [this] { lookUp(); });
        connectDeadline_.setSingleShot(true);
        QObject::connect(&connectDeadline_, &QTimer::timeout, &context_,
                         [this] { fail(QStringLiteral("no answer in %1 s").arg(ConnectTimeoutMs / 1000)); });
        stuck_.setSingleShot(true);
        QObject::connect(&stuck_, &QTimer::timeout, &context_,
                         [this] { fail(QStringLiteral("the broker takes nothing for %1 s").arg(StuckMs / 1000)); });
    }

    ~Impl()
    {
        if (lookupId_ >= 0)
            QHostInfo::abortHostLookup(lookupId_);
        if (connected_ && mosq_) {
            // Said before going, so that the will is not needed.
            publish({feed_.stateTopic(), "offline", 1, true});
            mosquitto_disconnect(mosq_);
        }
        unwatch(true);
        relay_.reset();
        if (mosq_)
            mosquitto_destroy(mosq_);
        if (sslContext_)
            SSL_CTX_free(sslContext_);
    }

    void start()
    {
        if (!mosq_)
            return report(QStringLiteral("MQTT: cannot start the client: %1").arg(errnoText(errno)), true);
        if (options_.tls && !setUpTls())
            return;
        lookUp();
    }

    void setPortText(const QString& summary, const QString& line) { feed_.setPortText(summary, line); }
    QString statusLine() const { return status_; }
    bool connected() const { return connected_; }

private:
    // A client of its own for each connection: what the last one kept (a
    // packet half read, messages never released) goes with it.
    void makeClient()
    {
        if (mosq_)
            mosquitto_destroy(mosq_);
        const QByteArray clientId = "zendrell-" + options_.node.toUtf8();
        mosq_ = mosquitto_new(clientId.constData(), true, this);
        if (!mosq_)
            return; // start() or fail() says so
        mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
            static_cast<Impl*>(self)->onConnack(rc);
        });
        mosquitto_message_callback_set(mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
            static_cast<Impl*>(self)->onMessage(m);
        });
        // Called for a QoS 0 message once written too: only the QoS 1 ones count.
        mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* self, int mid) {
            static_cast<Impl*>(self)->unacknowledged_.erase(mid);
        });
        mosquitto_log_callback_set(mosq_, [](mosquitto*, void* self, int level, const char* text) {
            static_cast<Impl*>(self)->onLibraryLog(level, text);
        });
        const QByteArray will = feed_.stateTopic();
        mosquitto_will_set(mosq_, will.constData(), 7, "offline", 1, true);
        if (!options_.user.isEmpty()) {
            mosquitto_username_pw_set(mosq_, options_.user.toUtf8().constData(),
                                      options_.password.isEmpty() ? nullptr : options_.password.constData());
        }
        if (sslContext_) {
            mosquitto_int_option(mosq_, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
            mosquitto_void_option(mosq_, MOSQ_OPT_SSL_CTX, sslContext_);
        }
    }

    // libmosquitto says at its debug level each packet it has read whole:
    // the bytes read since then belong to the packet being read.
    void onLibraryLog(int level, const char* text)
    {
        if (level == MOSQ_LOG_ERR) {
            lastLibraryError_ = QString::fromUtf8(text);
            return;
        }
        if (level != MOSQ_LOG_DEBUG || socket_ < 0)
            return;
        const char* received = std::strstr(text, " received ");
        if (!received)
            return;
        if (const std::optional<std::uint64_t> read = libraryRead())
            readAtPacket_ = *read;
        // Subscribed at QoS 1, a broker has no QoS 2 message to send; one
        // would be kept until the broker releases it, perhaps never.
        if (std::strncmp(received, " received PUBLISH (", 19) == 0 && std::strstr(received, ", q2,"))
            qos2Seen_ = true;
    }

    // The bytes libmosquitto has read from the broker so far: what the relay
    // handed it less what still waits in the socket pair.
    std::optional<std::uint64_t> libraryRead() const
    {
        int waiting = 0;
        if (!relay_ || socket_ < 0 || ::ioctl(socket_, SIOCINQ, &waiting) != 0)
            return std::nullopt;
        return relay_->delivered() - static_cast<std::uint64_t>(waiting);
    }

    // Where the broker sends more than the client takes: the reason, or
    // nothing.
    QString brokerOverrun() const
    {
        if (qos2Seen_)
            return QStringLiteral("the broker sent a QoS 2 message, above the QoS 1 subscribed");
        const std::optional<std::uint64_t> read = libraryRead();
        const std::uint64_t limit = connected_ ? MaxPacketBytes : MaxHandshakeBytes;
        if (read && *read - readAtPacket_ > limit)
            return QStringLiteral("the broker sent a packet larger than %1 KiB").arg(limit / 1024);
        return {};
    }

    bool setUpTls()
    {
        sslContext_ = SSL_CTX_new(TLS_client_method());
        if (!sslContext_) {
            report(QStringLiteral("MQTT: cannot set up TLS"), true);
            return false;
        }
        SSL_CTX_set_min_proto_version(sslContext_, TLS1_2_VERSION);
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
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        const QByteArray host = options_.host.toUtf8();
        const bool named = QHostAddress(options_.host).isNull()
                               ? X509_VERIFY_PARAM_set1_host(param, host.constData(), 0) == 1
                               : X509_VERIFY_PARAM_set1_ip_asc(param, host.constData()) == 1;
        if (!named) {
            report(QStringLiteral("MQTT: cannot check the broker's name %1").arg(options_.host), true);
            return false;
        }
        makeClient();
        return mosq_ != nullptr;
    }

    // The name is looked up away from the scan's path; the connection is
    // then made to the address.
    void lookUp()
    {
        const QHostAddress literal(options_.host);
        if (!literal.isNull())
            return connectTo(literal);
        lookupId_ = QHostInfo::lookupHost(options_.host, &context_, [this](const QHostInfo& info) {
            lookupId_ = -1;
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
        lastLibraryError_.clear();
        verifyError_.clear();
        if (used_)
            makeClient();
        if (!mosq_)
            return fail(errnoText(errno));
        used_ = true;
        qos2Seen_ = false;
        readAtPacket_ = 0;
        unacknowledged_.clear();
        const QByteArray text = address.toString().toLatin1();
        const int rc = mosquitto_connect_async(mosq_, text.constData(), options_.brokerPort(), KeepAliveSeconds);
        const int error = errno; // before another call sets it
        if (rc != MOSQ_ERR_SUCCESS && mosquitto_socket(mosq_) < 0)
            return fail(rc == MOSQ_ERR_ERRNO && error != 0 ? errnoText(error) : reasonOf(rc));
        relay_ = BrokerRelay::insert(mosquitto_socket(mosq_), &context_, [this](const QString& reason) { fail(reason); });
        if (!relay_)
            return fail(errnoText(errno));
        watch();
        connectDeadline_.start(ConnectTimeoutMs);
    }

    void watch()
    {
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
        for (auto* notifier : {&readable_, &writable_}) {
            if (!*notifier)
                continue;
            (*notifier)->setEnabled(false);
            if (now)
                notifier->reset();
            else
                notifier->release()->deleteLater();
        }
        socket_ = -1;
        misc_.stop();
        stuck_.stop();
    }

    // After each call into the library: a lost connection is tried again,
    // and the socket is watched for writing only while there is something
    // to write.
    void afterLoop(int rc)
    {
        if (refused_) {
            refused_ = false;
            return fail(refusal_);
        }
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_CONN_PENDING) {
            return fail(reasonOf(rc));
        }
        if (mosquitto_socket(mosq_) != socket_) {
            return fail(!verifyError_.isEmpty()       ? verifyError_
                        : lastLibraryError_.isEmpty() ? QStringLiteral("connection lost")
                                                      : lastLibraryError_);
        }
        if (const QString overrun = brokerOverrun(); !overrun.isEmpty())
            return fail(overrun);
        relay_->forward();
        watchWrites();
    }

    // The socket is watched for writing while something waits to be
    // written; a broker that takes none of it for long is left.
    void watchWrites()
    {
        const bool waiting = mosquitto_want_write(mosq_);
        if (writable_)
            writable_->setEnabled(waiting);
        if (!waiting || !connected_)
            stuck_.stop();
        else if (!stuck_.isActive())
            stuck_.start(StuckMs);
    }

    // Why a call into the library failed, in the most telling words there are.
    QString reasonOf(int rc) const
    {
        if (!verifyError_.isEmpty())
            return verifyError_;
        if ((rc == MOSQ_ERR_TLS || rc == MOSQ_ERR_TLS_HANDSHAKE) && !lastLibraryError_.isEmpty())
            return lastLibraryError_;
        if (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_NO_CONN)
            return connected_ ? QStringLiteral("connection lost") : QStringLiteral("connection closed");
        return mosquittoText(rc);
    }

    void onConnack(int rc)
    {
        if (rc != 0) {
            // Handled once the library call returns.
            refused_ = true;
            refusal_ = QString::fromUtf8(mosquitto_connack_string(rc));
            return;
        }
        connected_ = true;
        connectDeadline_.stop();
        retrySeconds_ = 1;
        publish({feed_.stateTopic(), "online", 1, true});
        for (const QByteArray& topic : feed_.subscriptions())
            mosquitto_subscribe(mosq_, nullptr, topic.constData(), 1);
        feed_.connected();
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
        // No write is this long: the payload is not even copied.
        const bool tooLong = m->payloadlen > MaxPayloadBytes;
        const MqttReply reply =
            tooLong ? feed_.refuseTooLong(topic, MaxPayloadBytes)
                    : feed_.received(topic, QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain);
        if (!reply.log.isEmpty() && hooks_.log)
            hooks_.log(reply.log);
        // The answer goes when the broker takes what we send; one that would
        // wait behind others is left out.
        if (reply.answer && !mosquitto_want_write(mosq_))
            publish(*reply.answer);
    }

    void publish(const MqttMessage& m)
    {
        int mid = 0;
        const int rc = mosquitto_publish(mosq_, &mid, m.topic.constData(), static_cast<int>(m.payload.size()),
                                         m.payload.constData(), m.qos, m.retain);
        if (rc == MOSQ_ERR_SUCCESS && m.qos > 0)
            unacknowledged_.insert(mid);
    }

    // What changed goes now; what the broker cannot take yet waits, and is
    // then sent with its latest value.
    void publishDue()
    {
        if (!connected_ || mosquitto_want_write(mosq_) || unacknowledged_.size() >= MaxUnacknowledged)
            return;
        for (const MqttMessage& m : feed_.due(clock_.elapsed()))
            publish(m);
        if (relay_)
            relay_->forward();
        watchWrites();
    }

    void fail(const QString& reason)
    {
        const bool wasConnected = connected_;
        connected_ = false;
        poll_.stop();
        connectDeadline_.stop();
        unwatch();
        mosquitto_disconnect(mosq_);
        relay_.reset();
        if (!wasConnected && !untried_.isEmpty())
            return connectTo(untried_.takeFirst());
        untried_.clear();
        const int seconds = retrySeconds_;
        retrySeconds_ = std::min(retrySeconds_ * 2, MaxRetrySeconds);
        retry_.start(seconds * 1000);
        // Said once per change (a new reason, or a connection lost); the
        // same failure again only updates the status line.
        report(QStringLiteral("MQTT: cannot reach %1 (%2), trying again in %3 s")
                   .arg(options_.brokerText(), reason)
                   .arg(seconds),
               true, !wasConnected && reason == lastFailure_);
        lastFailure_ = reason;
    }

    void report(const QString& line, bool problem, bool repeated = false)
    {
        if (!problem)
            lastFailure_.clear();
        status_ = line;
        if (hooks_.status)
            hooks_.status(line, problem, repeated);
    }

    MqttOptions options_;
    Hooks hooks_;
    MqttFeed feed_;
    QElapsedTimer clock_;
    mosquitto* mosq_ = nullptr;
    SSL_CTX* sslContext_ = nullptr;
    QObject context_;
    QTimer poll_;
    QTimer misc_;
    QTimer retry_;
    QTimer connectDeadline_;
    QTimer stuck_;
    std::unique_ptr<QSocketNotifier> readable_;
    std::unique_ptr<QSocketNotifier> writable_;
    std::unique_ptr<BrokerRelay> relay_;
    int socket_ = -1;
    int lookupId_ = -1;
    int retrySeconds_ = 1;
    bool connected_ = false;
    bool used_ = false;
    bool qos2Seen_ = false;
    // What had been read from the socket when the last whole packet was.
    std::uint64_t readAtPacket_ = 0;
    std::set<int> unacknowledged_;
    bool refused_ = false;
    QString refusal_;
    QString lastLibraryError_;
    QString verifyError_;
    QList<QHostAddress> untried_;
    QString lastFailure_;
    QString status_;
};

MqttClient::MqttClient(Controller& controller, const MqttOptions& options, Hooks hooks)
    : impl_(std::make_unique<Impl>(controller, options, std::move(hooks)))
{
}

MqttClient::~MqttClient() = default;

void MqttClient::start() { impl_->start(); }
void MqttClient::setPortStatus(const PortStatus& status)
{
    impl_->setPortText(statusSummary(status), zendrell::statusLine(status));
}
QString MqttClient::statusLine() const { return impl_->statusLine(); }
bool MqttClient::connected() const { return impl_->connected(); }

} // namespace zendrell
