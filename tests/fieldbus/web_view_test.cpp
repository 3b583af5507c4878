// The web monitor's view of the controller: the points as the controller
// holds them, read without touching the port.
#include "fieldbus/web_view.h"
#include "support/rig.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace zendrell;
using namespace zendrell::test;

namespace {

bool on(const QJsonObject& part, const char* list, int index)
{
    return part.value(list).toArray().at(index).toObject().value("on").toBool();
}

} // namespace

TEST(WebView, ShowsThePointsAsTheControllerHoldsThemAndReadsNoPort)
{
    Rig rig;
    rig.setup.inputLabels[1].set(QStringLiteral("Door <b>switch</b>"));
    rig.setup.counterPresets[1].set(QStringLiteral("3"));
    rig.setInputs({1, 3});
    rig.run(QStringLiteral("input 1 out 2\ninput 3 out 9\ninput 1 out 31\n; a comment\ninput 2 or input 3 out 4"));
    WebView view(rig.controller);
    const long reads = rig.port.reads;
    const QJsonObject points = view.points(QStringLiteral("Port 632"), false);
    EXPECT_EQ(rig.port.reads, reads) << "the view reads the inputs the scan read";

    EXPECT_EQ(points.value("inputs").toArray().at(0).toObject().value("label").toString(),
              QStringLiteral("Door <b>switch</b>")); // text for the page, as typed
    EXPECT_TRUE(on(points, "inputs", 0));
    EXPECT_FALSE(on(points, "inputs", 1));
    EXPECT_TRUE(on(points, "outputs", 1));  // output 2
    EXPECT_TRUE(on(points, "outputs", 3));  // output 4: input 3
    EXPECT_TRUE(on(points, "latches", 0));  // latch 9
    const QJsonObject counter = points.value("counters").toArray().at(0).toObject();
    EXPECT_EQ(counter.value("count").toInt(), 1);
    EXPECT_EQ(counter.value("preset").toInt(), 3);
    EXPECT_EQ(points.value("port").toObject().value("text").toString(), QStringLiteral("Port 632"));
    EXPECT_FALSE(points.value("running").toBool()); // the rig's run has ended

    const QJsonArray program = view.program();
    ASSERT_EQ(program.size(), 5);
    EXPECT_EQ(program.at(3).toObject().value("kind").toString(), QStringLiteral("comment"));
    const QJsonObject orRule = program.at(4).toObject();
    EXPECT_EQ(orRule.value("target").toString(), QStringLiteral("output 4"));
    ASSERT_EQ(orRule.value("steps").toArray().size(), 2);
    EXPECT_EQ(orRule.value("steps").toArray().at(1).toObject().value("join").toString(), QStringLiteral("or"));
    // Live: what each line last drove, then value, result, read per step.
    const QJsonArray live = view.live();
    ASSERT_EQ(live.size(), 5);
    EXPECT_EQ(live.at(4).toArray(), (QJsonArray{1, 0, 0, 1, 1, 1, 1}));
    EXPECT_TRUE(live.at(3).toArray().at(0).isNull()); // a comment drives nothing
    EXPECT_EQ(rig.port.reads, reads);

    EXPECT_TRUE(view.log().last().toString().endsWith(QStringLiteral("Stopped")));
}
