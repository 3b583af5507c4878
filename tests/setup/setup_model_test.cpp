#include "setup/setup_model.h"

#include <gtest/gtest.h>
#include <vector>

namespace zendrell {
namespace {

// The 29 watched fields.
std::vector<Field*> watchedFields(SetupModel& s)
{
    std::vector<Field*> out{&s.code, &s.soundFile, &s.flash};
    for (std::size_t k = 1; k <= 5; ++k)
        out.insert(out.end(), {&s.inputLabels[k], &s.messages[k]});
    for (std::size_t k = 1; k <= 8; ++k)
        out.push_back(&s.outputLabels[k]);
    for (std::size_t k = 1; k <= 4; ++k)
        out.insert(out.end(), {&s.timerPresets[k], &s.counterPresets[k]});
    return out;
}

TEST(SetupModel, EveryWatchedFieldNamesTheProgramAndMarksItChanged)
{
    SetupModel s;
    const auto watched = watchedFields(s);
    ASSERT_EQ(watched.size(), 29u);
    s.code.set(QStringLiteral("out 1"));
    s.programPath = QStringLiteral("/home/u/plant.north.prg");
    for (std::size_t i = 0; i < watched.size(); ++i) {
        s.programSaved = true;
        s.fileLabel.set(QStringLiteral("stale"));
        Field& f = *watched[i];
        f.set(f.text() == u"x" ? QStringLiteral("y") : QStringLiteral("x"));
        EXPECT_FALSE(s.programSaved) << i;
        EXPECT_EQ(s.fileLabel.text(), QStringLiteral("plant.north")) << i;
    }

    // Setting the text a field holds is no change.
    s.programSaved = true;
    s.flash.set(s.flash.text());
    EXPECT_TRUE(s.programSaved);

    // With no code the file label is empty.
    s.code.set(QString());
    EXPECT_EQ(s.fileLabel.text(), QString());
    s.messages[1].set(QStringLiteral("m"));
    EXPECT_EQ(s.fileLabel.text(), QString());

    // The calendar's fields have rules of their own and leave the label alone.
    s.code.set(QStringLiteral("out 2"));
    s.fileLabel.set(QStringLiteral("kept"));
    s.calendar.dateOn[1].set(QStringLiteral("01/01/2030    10:00"));
    s.calendar.latch[1].set(true);
    EXPECT_EQ(s.fileLabel.text(), QStringLiteral("kept"));
}

} // namespace
} // namespace zendrell
