/*
 * Exercises callback lists whose entries last as long as their Subscription, first on Watchers
 * directly and then through Field and CheckField. Callbacks append letters or count runs, so the
 * results show who ran, how often and in what order.
 */
#include "base/field.h"
#include "base/watchers.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace zendrell::test {
namespace {

TEST(Watchers, RunInOrderUntilTheirSubscriptionEnds)
{
    Watchers watchers;
    QString seen;
    // add hands back no Subscription, so this watcher runs in every notify to the end.
    watchers.add([&] { seen += u'a'; });
    std::optional<Subscription> b = watchers.subscribe([&] { seen += u'b'; });
    Subscription c = watchers.subscribe([&] { seen += u'c'; });
    watchers.notify();
    EXPECT_EQ(seen, QStringLiteral("abc"));

    b.reset();
    watchers.notify();
    EXPECT_EQ(seen, QStringLiteral("abcac"));

    // Moved, it still ends once; ended by hand, the destructor does nothing more.
    Subscription moved = std::move(c);
    watchers.notify();
    moved.end();
    watchers.notify();
    EXPECT_EQ(seen, QStringLiteral("abcacaca"));
}

TEST(Watchers, AWatcherMayEndItselfOrOthersAndSubscribeMoreWhileTheyRun)
{
    Watchers watchers;
    QString seen;
    // Declared ahead of the callbacks, which capture them by reference and use them only once
    // notify runs.
    Subscription second;
    Subscription self;
    std::vector<Subscription> added;
    self = watchers.subscribe([&] {
        seen += u's';
        second.end();
        self.end(); // the running watcher's own end: it finishes this run
        added.push_back(watchers.subscribe([&] { seen += u'n'; }));
        seen += u'!';
    });
    second = watchers.subscribe([&] { seen += u'x'; });
    // second is ended before its turn, so "x" never appears, and the watcher added during the run
    // waits for the next notify, where it alone is left.
    watchers.notify();
    EXPECT_EQ(seen, QStringLiteral("s!"));
    watchers.notify();
    EXPECT_EQ(seen, QStringLiteral("s!n"));
}

TEST(Watchers, ASubscriptionMayOutliveWhatItWatches)
{
    Subscription s;
    int runs = 0;
    {
        Field field;
        s = field.subscribe([&] { ++runs; });
        field.set(QStringLiteral("x"));
    }
    // The field is already gone here, so ending the subscription must not touch it.
    s.end();
    EXPECT_EQ(runs, 1);
}

TEST(Field, TellsItsWatchersAndSubscribersOfAChangeOnly)
{
    Field field(QStringLiteral("a"));
    CheckField box;
    int watched = 0;
    int subscribed = 0;
    field.watch([&] { ++watched; });
    box.watch([&] { ++watched; });
    {
        Subscription s = field.subscribe([&] { ++subscribed; });
        Subscription t = box.subscribe([&] { ++subscribed; });
        field.set(QStringLiteral("a"));
        box.set(false);
        field.set(QStringLiteral("b"));
        box.set(true);
    }
    field.set(QStringLiteral("c"));
    box.set(false);
    // Four real changes: "b", true, "c" and false. Setting "a" and false at first repeats the
    // starting values and tells no one. The subscribers saw only "b" and true, as their block
    // ended before the rest.
    EXPECT_EQ(watched, 4);
    EXPECT_EQ(subscribed, 2);
}

} // namespace
} // namespace zendrell::test
