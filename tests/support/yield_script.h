#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace zendrell::test {

// What the user does while loops yield, in order: each step waits for the
// first yield at which its condition holds, then acts. A step may start a
// loop of its own (enter the I/O Tester page, press Run); the steps after it
// then run in that loop's yields, which is how nesting is scripted.
//
// Hook at() into a pump's onYield. After `limit` yields the script gives up
// and calls `giveUp` (which should end every loop), so a test cannot hang.
class YieldScript {
public:
    struct Step {
        QString name;
        std::function<bool()> when; // empty: at the next yield
        std::function<void()> act;
    };

    std::vector<Step> steps;
    std::function<void()> giveUp;
    long limit = 200'000;

    void then(QString name, std::function<void()> act) { steps.push_back({std::move(name), {}, std::move(act)}); }
    void when(QString name, std::function<bool()> condition, std::function<void()> act)
    {
        steps.push_back({std::move(name), std::move(condition), std::move(act)});
    }

    void at(long yield)
    {
        if (yield > limit && !gaveUp_) {
            gaveUp_ = true;
            if (giveUp)
                giveUp();
            return;
        }
        if (next_ >= steps.size())
            return;
        const Step& step = steps[next_];
        if (step.when && !step.when())
            return;
        ++next_; // before acting: the act may yield and reach the next step
        done << step.name;
        step.act();
    }

    bool finished() const { return next_ == steps.size(); }
    bool gaveUp() const { return gaveUp_; }
    // The names of the steps that ran, in order.
    QStringList done;

private:
    std::size_t next_ = 0;
    bool gaveUp_ = false;
};

} // namespace zendrell::test
