/*
 * Checks that a cloned wxCommEvent is still a wxCommEvent with its type, id and byte count, since
 * wxWidgets clones an event posted with AddPendingEvent.
 */
#include <gtest/gtest.h>
#include <memory>

#include "tester/comm_event.h"

TEST(CommEvent, CloneKeepsTypeIdAndByteCount)
{
    wxCommEvent event(wxEVT_COMM_RX, 0);
    EXPECT_EQ(0u, event.GetCount());
    event.SetCount(42);
    std::unique_ptr<wxEvent> copy(event.Clone());
    auto* comm = dynamic_cast<wxCommEvent*>(copy.get());
    ASSERT_NE(nullptr, comm);
    EXPECT_EQ(wxEVT_COMM_RX, comm->GetEventType());
    EXPECT_EQ(0, comm->GetId());
    EXPECT_EQ(42u, comm->GetCount());
    EXPECT_NE(wxEVT_NULL, wxEVT_COMM_RX);
}
