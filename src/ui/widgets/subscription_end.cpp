#include "subscription_end.h"

#include <QObject>

namespace zendrell::ui {

namespace {

// A child of the owner: deleted with it, and with it the subscription.
class SubscriptionEnd final : public QObject {
public:
    SubscriptionEnd(QObject* owner, Subscription subscription)
        : QObject(owner), subscription_(std::move(subscription))
    {
    }

private:
    Subscription subscription_;
};

} // namespace

void endWith(QObject* owner, Subscription subscription)
{
    new SubscriptionEnd(owner, std::move(subscription));
}

} // namespace zendrell::ui
