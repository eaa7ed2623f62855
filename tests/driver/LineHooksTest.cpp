/*
 * Drives the three controllers over a scripted stream that records writes, baud settings, RTS and
 * CTS activity and purges. The tests check the line hooks each controller runs around a
 * transaction, the echo probe and how it changes connecting, and single-command operations. Each
 * test attaches a fresh ScriptedStream and sets its responder to turn a written frame into reply
 * bytes. It then compares the recorded events or writes with the expected sequence.
 */
#include "driver/CCalverin_AZ.h"
#include "driver/CCalverin_EQ.h"
#include "driver/CMC_Quor.h"

#include "ScriptedStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

using Events = std::vector<std::string>;

// The controller takes ownership of the stream, so the returned reference stays valid only while
// the controller lives; tests keep it to script replies and read the log.
template <typename Controller>
ScriptedStream& Attach(Controller& controller)
{
    auto stream = std::make_unique<ScriptedStream>();
    ScriptedStream& ref = *stream;
    controller.Open(std::move(stream));
    return ref;
}

std::string Always(const std::string&)
{
    // A bare acknowledgement, whatever was written.
    return "=\r";
}

// A minimal controller that answers by command letter; an echoing link sends every write back
// before the reply.
ScriptedStream::Responder Controller(bool echo, const std::map<char, std::string>& replies)
{
    // The letter after the colon picks the reply, so ":f1\r" gets replies['f']; an unknown letter,
    // or a frame shorter than two characters, gets the bare acknowledgement.
    return [echo, replies](const std::string& written) {
        std::string reply = "=\r";
        if (written.size() >= 2) {
            const auto it = replies.find(written[1]);
            if (it != replies.end())
                reply = it->second;
        }
        if (written == ":")
            reply.clear();  // the echo probe's lone colon gets no answer
        return echo ? written + reply : reply;
    };
}

TEST(LineHooks, TrackerSetsItsBaudBeforeEveryTransaction)
{
    CMC_Quor quor;
    ScriptedStream& stream = Attach(quor);
    stream.responder = Always;
    EXPECT_EQ(stream.bauds, (std::vector<int32_t>{115200}));  // set up at open
    stream.events.clear();

    quor.resends = 1;
    stream.responder = [](const std::string&) { return std::string(); };  // silent
    // With a silent line and one resend there are two writes, but the baud is set only once more,
    // for the transaction, so the list grows from one entry to two.
    EXPECT_EQ(quor.StartMotion(0), kMrLinkAxis0);
    EXPECT_EQ(stream.bauds.size(), 2u);
    // No RTS change in the line set-up; ready-to-send raises it before each attempt.
    EXPECT_EQ(stream.events, (Events{"reset", "rts+", "purgeTx", "purgeRx", "write", "rts+",
                                     "purgeTx", "write"}));
}

TEST(LineHooks, EquatorialControllerRaisesRts)
{
    CCalverin_EQ eq;
    ScriptedStream& stream = Attach(eq);
    EXPECT_TRUE(stream.rts);
    stream.responder = Always;
    stream.events.clear();
    EXPECT_EQ(eq.StartMotion(1), kMrOk);
    // RTS is raised at open and again by the hooks before the purges, then dropped after the
    // write; this controller never sets a baud.
    EXPECT_EQ(stream.events, (Events{"reset", "rts+", "rts+", "purgeTx", "purgeRx", "write", "rts-"}));
    EXPECT_TRUE(stream.bauds.empty());
    EXPECT_TRUE(eq.noRtsCtsLoop);
}

TEST(LineHooks, AltAzimuthWaitsForCtsOnALoopedAdapter)
{
    {
        // Looped adapter with CTS stuck high: every attempt is skipped, nothing is sent.
        CCalverin_AZ az;
        ScriptedStream& stream = Attach(az);
        stream.responder = Always;
        stream.cts = true;
        // Clearing the loop flag makes each attempt read CTS before writing; with CTS always high,
        // all three attempts (two resends) are skipped.
        az.noRtsCtsLoop = false;
        az.resends = 2;
        EXPECT_EQ(az.StartMotion(0), kMrLinkAxis0);
        EXPECT_TRUE(stream.writes.empty());
        EXPECT_EQ(stream.ctsReads, 3 * 3);  // per attempt: the check and two more, 10 ms apart
        EXPECT_EQ(az.GetStatistics().resent, 1);
    }
    {
        // CTS drops after the first wait: the attempt goes out.
        CCalverin_AZ az;
        ScriptedStream& stream = Attach(az);
        stream.responder = Always;
        // CTS reads high twice and then low, so the third read of the first attempt lets the write
        // go out.
        stream.ctsHighReads = 2;
        az.noRtsCtsLoop = false;
        EXPECT_EQ(az.StartMotion(0), kMrOk);
        EXPECT_EQ(stream.ctsReads, 3);
        EXPECT_EQ(stream.writes.size(), 1u);
    }
    {
        // Without a loop-back CTS is not looked at; RTS is raised for the attempt and dropped
        // as the reply starts and again at its end.
        CCalverin_AZ az;
        ScriptedStream& stream = Attach(az);
        stream.responder = Always;
        stream.cts = true;
        EXPECT_EQ(az.StartMotion(0), kMrOk);
        EXPECT_EQ(stream.ctsReads, 0);
        EXPECT_EQ(stream.events,
                  (Events{"reset", "rts+", "purgeTx", "purgeRx", "write", "rts-", "rts-"}));
        EXPECT_EQ(az.mountKind, 2);
    }
}

TEST(LineHooks, EchoProbe)
{
    {
        CCalverin_EQ eq;
        ScriptedStream& stream = Attach(eq);
        // A responder that returns the written text sends the lone ":" back, which the probe takes
        // as an echoing link: it sets skipWormInquiry and drops RTS.
        stream.responder = [](const std::string& w) { return w; };  // echoes
        EXPECT_TRUE(eq.ProbeEcho());
        EXPECT_TRUE(eq.skipWormInquiry);
        EXPECT_EQ(stream.writes, (std::vector<std::string>{":"}));
        EXPECT_FALSE(stream.rts);
    }
    {
        CCalverin_EQ eq;
        ScriptedStream& stream = Attach(eq);
        // Left without a responder script, the probe reports no echo and RTS stays up.
        EXPECT_FALSE(eq.ProbeEcho());
        EXPECT_FALSE(eq.skipWormInquiry);
        EXPECT_TRUE(stream.rts);  // left raised
    }
    {
        CMC_Quor quor;
        ScriptedStream& stream = Attach(quor);
        quor.skipWormInquiry = true;
        // The tracker controller writes nothing for the probe, returns false and clears a
        // skipWormInquiry that was set beforehand.
        EXPECT_FALSE(quor.ProbeEcho());
        EXPECT_FALSE(quor.skipWormInquiry);
        EXPECT_TRUE(stream.writes.empty());
    }
}

// Replies of a small two-axis controller, firmware 3.16, model 0x21 (below 0x80).
const std::map<char, std::string> kReplies = {
    {'e', "=031021\r"}, {'q', "=000000\r"}, {'a', "=00F22B\r"}, {'b', "=A8FD00\r"},
    {'g', "=10\r"},     {'s', "=204E00\r"}, {'j', "=000080\r"}, {'f', "=101\r"},
};

TEST(LineHooks, EchoingLinkConnectsWithoutTheWormInquiry)
{
    CCalverin_EQ eq;
    ScriptedStream& stream = Attach(eq);
    // Every frame comes back before its reply, as on a looped adapter.
    stream.responder = Controller(true, kReplies);
    ASSERT_EQ(eq.Connect(), kMrOk);
    // On the echoing link Connect never sends the worm inquiry ":s1\r".
    for (const std::string& w : stream.writes)
        EXPECT_NE(w, ":s1\r");
    // The 'a' reply 00F22B is read low byte first, giving 0x2BF200 counts per turn, which is
    // divided by 2π to give counts per radian.
    EXPECT_DOUBLE_EQ(eq.countsPerRadian[0], 0x2BF200 / (2 * M_PI));
    EXPECT_DOUBLE_EQ(eq.axisAngle[0].load(), -M_PI / 2);  // motor 0 is a quarter turn back
}

TEST(LineHooks, ShortStatusReplyIsRefused)
{
    std::map<char, std::string> replies = kReplies;
    // Two digits where the status reply needs three.
    replies['f'] = "=10\r";
    CMC_Quor quor;
    ScriptedStream& stream = Attach(quor);
    stream.responder = Controller(false, replies);
    EXPECT_EQ(quor.ReadStatus(0), kMrFailed);
    EXPECT_EQ(quor.axisStatus[0].load(), kAxisStopped);
}

TEST(LineHooks, OperationsWithoutACaller)
{
    struct Case {
        const char* name;
        std::function<MountResult(CMC_Quor&)> call;
        std::string request;
        std::string reply;
        MountResult result;
    };
    // These are the output targets the cases share; this test checks only each result code and the
    // single frame written.
    double a = 0, b = 0, c = 0, d = 0;
    int32_t i = 0;
    uint8_t bytes[3] = {};
    CMC_Calverin::HomeCapture capture;
    const Case cases[] = {
        {"d", [&](CMC_Quor& q) { return q.InquireD(1, &i); }, ":d2\r", "=3412\r", kMrOk},
        {"q4", [&](CMC_Quor& q) { return q.InquireQ45(true, bytes); }, ":q1040000\r", "=010203\r",
         kMrOk},
        {"q5 short", [&](CMC_Quor& q) { return q.InquireQ45(false, bytes); }, ":q1050000\r",
         "=0102\r", kMrFailed},
        {"q3", [&](CMC_Quor& q) { return q.InquireQ3(&a, &i); }, ":q1030000\r", "=D20407\r", kMrOk},
        {"q6", [&](CMC_Quor& q) { return q.InquireQ6(&a, &b, &c, &d); }, ":q1060000\r",
         "=E80300D007000A0000000000\r", kMrOk},
        {"W0", [](CMC_Quor& q) { return q.SetW01(true); }, ":W1000000\r", "=\r", kMrOk},
        {"W3", [](CMC_Quor& q) { return q.SetW23(false); }, ":W1030000\r", "!\r", kMrFailed},
        {"W8", [](CMC_Quor& q) { return q.ArmHomeCapture(1); }, ":W2080000\r", "=\r", kMrOk},
        {"q0", [&](CMC_Quor& q) { return q.ReadHomeCapture(0, &capture); }, ":q1000000\r",
         "=E80380\r", kMrOk},
        {"U", [](CMC_Quor& q) { return q.SendU(0, 0x123456); }, ":U1563412\r", "=\r", kMrOk},
    };
    // Each case gets a fresh controller and stream, so the write log holds only that case's
    // request, and the responder answers every write with the case's reply.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CMC_Quor quor;
        ScriptedStream& stream = Attach(quor);
        quor.radiansPerCount[0] = 0.001;
        stream.responder = [&k](const std::string&) { return k.reply; };
        EXPECT_EQ(k.call(quor), k.result);
        EXPECT_EQ(stream.writes, (std::vector<std::string>{k.request}));
    }
}

TEST(LineHooks, DecodedValuesOfOperationsWithoutACaller)
{
    CMC_Quor quor;
    ScriptedStream& stream = Attach(quor);
    quor.radiansPerCount[0] = 0.001;
    std::string reply;
    stream.responder = [&reply](const std::string&) { return reply; };

    double a = 0;
    int32_t b = 0;
    reply = "=D20407\r";  // 0x0704D2
    ASSERT_EQ(quor.InquireQ3(&a, &b), kMrOk);
    // The low 16 bits, 0x04D2 = 1234, come back as 12.34, and the high byte 0x07 comes back as 7.
    EXPECT_DOUBLE_EQ(a, 12.34);
    EXPECT_EQ(b, 7);

    CMC_Calverin::HomeCapture capture;
    reply = "=E80380\r";  // 1000 counts above the offset
    ASSERT_EQ(quor.ReadHomeCapture(0, &capture), kMrOk);
    // Read low byte first, E8 03 80 is 0x8003E8, which is 1000 counts above 0x800000; at 0.001 rad
    // per count that is 1.0 rad, less the first axis's quarter turn.
    EXPECT_EQ(capture.raw, 0x8003E8);
    EXPECT_DOUBLE_EQ(capture.angle, 1.0 - M_PI / 2);  // the first axis's quarter turn
}

}  // namespace
