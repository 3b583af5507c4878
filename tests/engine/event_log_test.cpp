#include "engine/event_log.h"

#include <gtest/gtest.h>

using namespace zendrell;

TEST(EventLog, WrapLimitsOfTheWriters)
{
    EventLog log;
    // "Started" at 199 blanks the log at once.
    log.setCursor(199);
    // With this limit, moving on from 199 to 200 already wraps, so the text just written is
    // blanked too.
    log.write(QStringLiteral("Started"), EventLog::StartedLimit);
    EXPECT_EQ(log.cursor(), 0);
    EXPECT_TRUE(log.line(199).isEmpty());

    // "Stopped" at 199 stays; the next at 200 blanks.
    log.setCursor(199);
    log.write(QStringLiteral("Stopped"), EventLog::DefaultLimit);
    EXPECT_EQ(log.cursor(), 200);
    EXPECT_EQ(log.line(199), QStringLiteral("Stopped"));
    log.write(QStringLiteral("msg"), EventLog::DefaultLimit);
    EXPECT_EQ(log.cursor(), 0);
    EXPECT_TRUE(log.line(200).isEmpty());
}

TEST(EventLog, TokenErrorAt200LeavesLine201VisibleAfterTheNextWrite)
{
    EventLog log;
    log.setCursor(200);
    log.put(QStringLiteral("Error: x"));
    log.raise(-1);
    EXPECT_EQ(log.cursor(), 201);
    log.write(QStringLiteral("Stopped"), EventLog::DefaultLimit);
    EXPECT_EQ(log.cursor(), 0);
    EXPECT_EQ(log.line(201), QStringLiteral("Stopped"));
    for (int i = 0; i <= 200; ++i)
        EXPECT_TRUE(log.line(i).isEmpty()) << i;
}

TEST(EventLog, NeverWritesPastItsLines)
{
    EventLog log;
    log.setCursor(EventLog::LineCount);
    log.put(QStringLiteral("x"));
    EXPECT_EQ(log.line(0), QStringLiteral("x"));
}

TEST(EventLog, ANoteWaitsForTheLineBeingWritten)
{
    EventLog log;
    log.put(QStringLiteral("Error: x")); // its box is open
    log.note(QStringLiteral("Port failing"));
    EXPECT_EQ(log.line(0), QStringLiteral("Error: x"));
    log.raise(-1);
    EXPECT_EQ(log.line(1), QStringLiteral("Port failing"));
    EXPECT_EQ(log.cursor(), 2);
    log.note(QStringLiteral("Port back")); // nothing open: written at once
    EXPECT_EQ(log.line(2), QStringLiteral("Port back"));
    EXPECT_EQ(log.cursor(), 3);
}
