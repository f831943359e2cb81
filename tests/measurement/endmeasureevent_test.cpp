/*
 * Checks that a wxEndMeasureEvent keeps its integer outcome on the way through wxWidgets: copied
 * by Clone, made by class name, and queued to a handler. Queued delivery relies on Clone, so the
 * first test covers what the last one needs. No event loop runs; the last test delivers its event
 * by hand.
 */
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <wx/event.h>

#include "measurement/endmeasureevent.h"

namespace {

TEST(EndMeasureEvent, CloneKeepsOutcomeTypeAndId)
{
    // 0 is also the default outcome, so only the other values show that Clone copies it.
    for (int outcome : {-1, 0, 1, 2}) {
        wxEndMeasureEvent event(outcome);
        std::unique_ptr<wxEvent> clone(event.Clone());
        auto* copy = dynamic_cast<wxEndMeasureEvent*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetOutcome(), outcome);
        EXPECT_EQ(copy->GetEventType(), wxEVT_END_MEASURE);
        EXPECT_EQ(copy->GetId(), wxID_ANY);
    }
}

TEST(EndMeasureEvent, DefaultOutcomeIsZero)
{
    wxEndMeasureEvent event;
    EXPECT_EQ(event.GetOutcome(), 0);
    EXPECT_EQ(event.GetEventType(), wxEVT_END_MEASURE);
    EXPECT_EQ(event.GetId(), -1);
}

TEST(EndMeasureEvent, ClassInformationAndFactory)
{
    const wxClassInfo* info = wxClassInfo::FindClass("wxEndMeasureEvent");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(wxEndMeasureEvent().GetClassInfo(), info);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxEvent)));
    EXPECT_STREQ(info->GetBaseClassName1(), L"wxEvent");

    // Creation by name goes through the default constructor, hence the outcome 0; the caller owns
    // the object.
    std::unique_ptr<wxObject> made(wxCreateDynamicObject("wxEndMeasureEvent"));
    auto* event = dynamic_cast<wxEndMeasureEvent*>(made.get());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetOutcome(), 0);
    EXPECT_EQ(event->GetEventType(), wxEVT_END_MEASURE);
}

TEST(EndMeasureEvent, TypeIsOneValueOfItsOwn)
{
    // Allocated once: a type made later is different, and the value stays what handlers bound.
    EXPECT_NE(static_cast<wxEventType>(wxEVT_END_MEASURE), wxEVT_NULL);
    EXPECT_NE(wxNewEventType(), static_cast<wxEventType>(wxEVT_END_MEASURE));
}

TEST(EndMeasureEvent, QueuedEventArrivesAsCloneWithOutcome)
{
    wxEvtHandler handler;
    std::vector<int> received;
    handler.Bind(wxEVT_END_MEASURE,
                 [&](wxEndMeasureEvent& e) { received.push_back(e.GetOutcome()); });
    {
        wxEndMeasureEvent event(2);
        // AddPendingEvent queues a clone, so the event on the stack may end before
        // ProcessPendingEvents runs the handler.
        handler.AddPendingEvent(event);
    }  // the original is gone before delivery
    EXPECT_TRUE(received.empty());
    handler.ProcessPendingEvents();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], 2);
}

}  // namespace
